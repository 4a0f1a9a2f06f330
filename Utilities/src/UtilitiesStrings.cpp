/*
 * Supplies the module's alert and mail composer texts: each accessor hands a key and its English
 * text to lookUp, which asks the module's bundle.
 */
#include <Utilities/UtilitiesStrings.h>

#include "ModuleBundle.h"

namespace Utilities::L10n {

namespace {

QString lookUp(const char* key, const char* english) {
    return detail::localizedModuleString(detail::moduleBundle(), QString::fromUtf8(key),
                                         QString::fromUtf8(english));
}

} // namespace

// The static local makes the lookup run once, on the accessor's first call, and C++ guards that
// initialization between threads. Later calls return the same text even if the language has
// changed since. The macro expands to two statements, so it has to be the whole body of a
// function.
#define UTILITIES_STRING(key, english)                  \
    static const QString text = lookUp(key, english); \
    return text

QString ErrorAlertMessage::PhotoLibrary::UnavailableData::title() {
    UTILITIES_STRING("ErrorAlertMessage.PhotoLibrary.UnavailableData.title", "Photo Library Error");
}

QString ErrorAlertMessage::PhotoLibrary::UnavailableData::message() {
    UTILITIES_STRING("ErrorAlertMessage.PhotoLibrary.UnavailableData.message",
                     "Unable to access you photo library.\nCheck Kaviro permissions in the System Settings.");
}

QString MailComposer::ContactUs::MailRequired::title() {
    UTILITIES_STRING("MailComposer.ContactUs.MailRequired.Title", "Mail app required");
}

QString MailComposer::ContactUs::MailRequired::message() {
    UTILITIES_STRING("MailComposer.ContactUs.MailRequired.Message",
                     "It looks like the iOS Mail app is not installed or is not configured.\nTo attach files, "
                     "we need Mail to be available. Please, check it's installed, and an account is configured.");
}

} // namespace Utilities::L10n
