#pragma once

#include <QString>
#include <QVariant>
#include <QtGlobal>

/// The localized words of the library, read from the table "Localizable" of the strings
/// bundle "Fundrel_Lexora.bundle" in the user's language, with the English text as the
/// default. A word without arguments returns a reference to a text computed at its first
/// read and kept for the life of the process; a word with arguments is formatted at every
/// call, with the current locale (QLocale()). An Int argument is a `qint64`; an Any
/// argument is a `QVariant`, shown as its textual description. Plural words choose their
/// variant with the plural rules of the current locale.
///
/// Every function is safe to call from any thread and never fails: a missing key, or a
/// translation that does not fit its arguments, gives the English text. The only stop is a
/// strings bundle missing from the installation (see Lookup.cpp).
///
/// Each declaration carries its English default.
namespace Lexora::L10nGlobal {

const QString& add(); ///< "Add"
const QString& addNew(); ///< "Add New"
const QString& apply(); ///< "Apply"
const QString& back(); ///< "Back"
const QString& cancel(); ///< "Cancel"
const QString& close(); ///< "Close"
const QString& configure(); ///< "Configure"
const QString& continue_(); ///< "Continue"
const QString& copiedToClipboard(); ///< "Copied to clipboard"
const QString& dark(); ///< "Dark"
const QString& delete_(); ///< "Delete"
QString deleteDownload(qint64); ///< plural "Remove %#@num_downloads@"
const QString& deleteEverywhere(); ///< "Delete Everywhere"
const QString& deselectAll(); ///< "Deselect all"
QString disableAction(const QVariant&); ///< "Disable %@"
const QString& disabled(); ///< "Disabled"
const QString& discard(); ///< "Discard"
const QString& dismiss(); ///< "Dismiss"
const QString& done(); ///< "Done"
const QString& edit(); ///< "Edit"
QString enableAction(const QVariant&); ///< "Enable %@"
const QString& error(); ///< "Something went wrong..."
const QString& exit(); ///< "Exit"
const QString& features(); ///< "Features"
const QString& finish(); ///< "Finish"
const QString& genericDeviceName(); ///< "device"
const QString& hide(); ///< "Hide"
QString hideAction(const QVariant&); ///< "Hide %@"
const QString& imagePlayground(); ///< "Image Playground"
const QString& learnMore(); ///< "Learn more"
const QString& light(); ///< "Light"
const QString& loading(); ///< "Loading"
const QString& manage(); ///< "Manage"
const QString& menu(); ///< "Menu"
const QString& moreInfo(); ///< "More info"
const QString& navigate(); ///< "Navigate"
const QString& next(); ///< "Next"
const QString& no(); ///< "No"
const QString& offload(); ///< "Remove Download"
const QString& ok(); ///< "Ok"
const QString& pageFilters(); ///< "Page filters"
QString pages(qint64); ///< plural "%#@num_pages@"
const QString& presets(); ///< "Presets"
const QString& reader(); ///< "Reader"
const QString& reload(); ///< "Reload"
const QString& rename(); ///< "Rename"
const QString& resume(); ///< "Resume"
const QString& retry(); ///< "Retry"
const QString& save(); ///< "Save"
const QString& seeAll(); ///< "See All"
const QString& select(); ///< "Select"
const QString& selectAll(); ///< "Select all"
const QString& settings(); ///< "Settings"
const QString& share(); ///< "Share"
const QString& show(); ///< "Show"
QString showAction(const QVariant&); ///< "Show %@"
const QString& skip(); ///< "Skip"
const QString& sortBy(); ///< "Sort by"
const QString& streamed(); ///< "Streamed"
QString timeReading(const QVariant&); ///< "Time reading: %@"
const QString& yes(); ///< "Yes"

namespace Commands {
const QString& downloads(); ///< "Downloads"
const QString& library(); ///< "Library"
const QString& readingNow(); ///< "Reading now"
const QString& search(); ///< "Search"
const QString& settings(); ///< "Profile/Settings"
} // namespace Commands

namespace ContextualMenu::Clipboard {
const QString& copy(); ///< "Copy"
QString copyingItems(qint64); ///< plural "Copying %#@num_items@"
QString copyingPastingOperation(const QVariant&); ///< "Copying %@"
const QString& duplicate(); ///< "Duplicate"
const QString& duplicateHere(); ///< "Duplicate here"
const QString& link(); ///< "Link"
const QString& linkHere(); ///< "Link here"
const QString& move(); ///< "Move"
const QString& moveHere(); ///< "Move here"
QString movingItems(qint64); ///< plural "Moving %#@num_items@"
QString movingPastingOperation(const QVariant&); ///< "Moving %@"
const QString& paste(); ///< "Paste"
QString pasteIn(const QVariant&); ///< "Paste in %@"
QString pastingFiles(qint64, qint64); ///< plural "%1$#@num_files@.\nHow do you want to paste %2$#@count_it@?"
QString pastingFolders(qint64, qint64); ///< plural "%1$#@num_folders@.\nHow do you want to paste %2$#@count_it@?"
QString pastingItems(qint64, qint64); ///< plural "%1$#@num_files@ and %2$#@num_folders@.\nHow do you want to paste them?"
} // namespace ContextualMenu::Clipboard

namespace Date {
const QString& recently(); ///< "Recently"
} // namespace Date

namespace Date::Days {
QString ago(qint64); ///< plural "%#@key@"
QString count(qint64); ///< plural "%#@key@"
} // namespace Date::Days

namespace Date::Hours {
QString ago(qint64); ///< plural "%#@key@ ago"
} // namespace Date::Hours

namespace Date::Minutes {
QString ago(qint64); ///< plural "%#@key@ ago"
} // namespace Date::Minutes

namespace Date::Months {
QString count(qint64); ///< plural "%#@key@"
} // namespace Date::Months

namespace Date::Seconds {
QString ago(qint64); ///< plural "%#@key@ ago"
} // namespace Date::Seconds

namespace Date::Weeks {
QString count(qint64); ///< plural "%#@key@"
} // namespace Date::Weeks

namespace Date::Years {
QString count(qint64); ///< plural "%#@key@"
} // namespace Date::Years

namespace DeselectAll {
const QString& compact(); ///< "None"
} // namespace DeselectAll

namespace LocalAuthentication {
const QString& authToUnlockContent(); ///< "Authenticate to unlock this content"
} // namespace LocalAuthentication

namespace Navigation::Commands {
const QString& back(); ///< "Back"
const QString& forward(); ///< "Forward"
} // namespace Navigation::Commands

namespace SelectAll {
const QString& compact(); ///< "All"
} // namespace SelectAll

namespace SupportID {
const QString& label(); ///< "Support ID"
} // namespace SupportID

namespace UserID {
const QString& label(); ///< "User ID"
} // namespace UserID

} // namespace Lexora::L10nGlobal
