/*
 * Turns an error into the title, message and close label of an alert; unavailable photo library
 * data gets fixed texts, other errors show their own localized description.
 */
#include <Utilities/AlertMessage.h>
#include <Utilities/UtilitiesStrings.h>

#include <Fundrel/ErrorClassification.h>

#include <Lexora/L10nGlobal.h>

namespace Utilities {

AlertMessage alertMessage(const Platform::NSError& error) {
    namespace Photos = L10n::ErrorAlertMessage::PhotoLibrary::UnavailableData;
    if (Fundrel::isPhotoLibraryUnavailableData(error)) {
        return {Photos::title(), Photos::message(), Lexora::L10nGlobal::close()};
    }
    return {Lexora::L10nGlobal::error(), error.localizedDescription(), Lexora::L10nGlobal::close()};
}

} // namespace Utilities
