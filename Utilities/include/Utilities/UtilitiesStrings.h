#pragma once

#include <QString>

/// The utilities module's own strings, from the table "Localizable" of its resource bundle
/// "VoreraZadu_Utilities.bundle", with English defaults for missing entries.
///
/// Each text is looked up once per process, on first use (thread-safe), and kept. Finding
/// the bundle the first time stops the program when it is not installed ("unable to find
/// bundle named VoreraZadu_Utilities"): a packaging fault.
namespace Utilities::L10n {

namespace ErrorAlertMessage::PhotoLibrary::UnavailableData {
/// "Photo Library Error"
QString title();
/// "Unable to access you photo library.\nCheck Kaviro permissions in the System Settings."
QString message();
} // namespace ErrorAlertMessage::PhotoLibrary::UnavailableData

namespace MailComposer::ContactUs::MailRequired {
/// "Mail app required"
QString title();
/// "It looks like the iOS Mail app is not installed or is not configured.\n…"
QString message();
} // namespace MailComposer::ContactUs::MailRequired

} // namespace Utilities::L10n
