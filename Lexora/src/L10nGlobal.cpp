#include <Lexora/L10nGlobal.h>

#include "Lookup.h"

// Every word is a lookup of its key with its English default; words without arguments
// keep their first result (a function-local static is initialised once, thread-safely).

namespace Lexora::L10nGlobal {

namespace {

QString plain(const char16_t* key, const char16_t* fallback) {
    return detail::lookup(QString::fromUtf16(key), QString::fromUtf16(fallback), {});
}

} // namespace

const QString& add() {
    static const QString text = plain(u"add", u"Add");
    return text;
}

const QString& addNew() {
    static const QString text = plain(u"addNew", u"Add New");
    return text;
}

const QString& apply() {
    static const QString text = plain(u"apply", u"Apply");
    return text;
}

const QString& back() {
    static const QString text = plain(u"back", u"Back");
    return text;
}

const QString& cancel() {
    static const QString text = plain(u"cancel", u"Cancel");
    return text;
}

const QString& close() {
    static const QString text = plain(u"close", u"Close");
    return text;
}

const QString& configure() {
    static const QString text = plain(u"configure", u"Configure");
    return text;
}

const QString& continue_() {
    static const QString text = plain(u"continue", u"Continue");
    return text;
}

const QString& copiedToClipboard() {
    static const QString text = plain(u"copiedToClipboard", u"Copied to clipboard");
    return text;
}

const QString& dark() {
    static const QString text = plain(u"Dark", u"Dark");
    return text;
}

const QString& delete_() {
    static const QString text = plain(u"delete", u"Delete");
    return text;
}

QString deleteDownload(qint64 a1) {
    return detail::lookup(QStringLiteral("deleteDownload"),
                          QStringLiteral("Plural format key: \"Remove %#@num_downloads@\""), {a1});
}

const QString& deleteEverywhere() {
    static const QString text = plain(u"deleteEverywhere", u"Delete Everywhere");
    return text;
}

const QString& deselectAll() {
    static const QString text = plain(u"DeselectAll", u"Deselect all");
    return text;
}

QString disableAction(const QVariant& a1) {
    return detail::lookup(QStringLiteral("disable action"),
                          QStringLiteral("Disable %@"), {a1});
}

const QString& disabled() {
    static const QString text = plain(u"Disabled", u"Disabled");
    return text;
}

const QString& discard() {
    static const QString text = plain(u"Discard", u"Discard");
    return text;
}

const QString& dismiss() {
    static const QString text = plain(u"Dismiss", u"Dismiss");
    return text;
}

const QString& done() {
    static const QString text = plain(u"done", u"Done");
    return text;
}

const QString& edit() {
    static const QString text = plain(u"edit", u"Edit");
    return text;
}

QString enableAction(const QVariant& a1) {
    return detail::lookup(QStringLiteral("enable action"),
                          QStringLiteral("Enable %@"), {a1});
}

const QString& error() {
    static const QString text = plain(u"Error", u"Something went wrong...");
    return text;
}

const QString& exit() {
    static const QString text = plain(u"Exit", u"Exit");
    return text;
}

const QString& features() {
    static const QString text = plain(u"Features", u"Features");
    return text;
}

const QString& finish() {
    static const QString text = plain(u"finish", u"Finish");
    return text;
}

const QString& genericDeviceName() {
    static const QString text = plain(u"GenericDeviceName", u"device");
    return text;
}

const QString& hide() {
    static const QString text = plain(u"hide", u"Hide");
    return text;
}

QString hideAction(const QVariant& a1) {
    return detail::lookup(QStringLiteral("hide action"),
                          QStringLiteral("Hide %@"), {a1});
}

const QString& imagePlayground() {
    static const QString text = plain(u"Image Playground", u"Image Playground");
    return text;
}

const QString& learnMore() {
    static const QString text = plain(u"LearnMore", u"Learn more");
    return text;
}

const QString& light() {
    static const QString text = plain(u"Light", u"Light");
    return text;
}

const QString& loading() {
    static const QString text = plain(u"loading", u"Loading");
    return text;
}

const QString& manage() {
    static const QString text = plain(u"Manage", u"Manage");
    return text;
}

const QString& menu() {
    static const QString text = plain(u"Menu", u"Menu");
    return text;
}

const QString& moreInfo() {
    static const QString text = plain(u"MoreInfo", u"More info");
    return text;
}

const QString& navigate() {
    static const QString text = plain(u"Navigate", u"Navigate");
    return text;
}

const QString& next() {
    static const QString text = plain(u"next", u"Next");
    return text;
}

const QString& no() {
    static const QString text = plain(u"no", u"No");
    return text;
}

const QString& offload() {
    static const QString text = plain(u"Offload", u"Remove Download");
    return text;
}

const QString& ok() {
    static const QString text = plain(u"ok", u"Ok");
    return text;
}

const QString& pageFilters() {
    static const QString text = plain(u"Page filters", u"Page filters");
    return text;
}

QString pages(qint64 a1) {
    return detail::lookup(QStringLiteral("pages"),
                          QStringLiteral("Plural format key: \"%#@num_pages@\""), {a1});
}

const QString& presets() {
    static const QString text = plain(u"Presets", u"Presets");
    return text;
}

const QString& reader() {
    static const QString text = plain(u"Reader", u"Reader");
    return text;
}

const QString& reload() {
    static const QString text = plain(u"Reload", u"Reload");
    return text;
}

const QString& rename() {
    static const QString text = plain(u"Rename", u"Rename");
    return text;
}

const QString& resume() {
    static const QString text = plain(u"resume", u"Resume");
    return text;
}

const QString& retry() {
    static const QString text = plain(u"retry", u"Retry");
    return text;
}

const QString& save() {
    static const QString text = plain(u"save", u"Save");
    return text;
}

const QString& seeAll() {
    static const QString text = plain(u"SeeAll", u"See All");
    return text;
}

const QString& select() {
    static const QString text = plain(u"Select", u"Select");
    return text;
}

const QString& selectAll() {
    static const QString text = plain(u"SelectAll", u"Select all");
    return text;
}

const QString& settings() {
    static const QString text = plain(u"Settings", u"Settings");
    return text;
}

const QString& share() {
    static const QString text = plain(u"Share", u"Share");
    return text;
}

const QString& show() {
    static const QString text = plain(u"show", u"Show");
    return text;
}

QString showAction(const QVariant& a1) {
    return detail::lookup(QStringLiteral("show action"),
                          QStringLiteral("Show %@"), {a1});
}

const QString& skip() {
    static const QString text = plain(u"Skip", u"Skip");
    return text;
}

const QString& sortBy() {
    static const QString text = plain(u"Sort by", u"Sort by");
    return text;
}

const QString& streamed() {
    static const QString text = plain(u"Streamed", u"Streamed");
    return text;
}

QString timeReading(const QVariant& a1) {
    return detail::lookup(QStringLiteral("TimeReading"),
                          QStringLiteral("Time reading: %@"), {a1});
}

const QString& yes() {
    static const QString text = plain(u"yes", u"Yes");
    return text;
}

namespace Commands {

const QString& downloads() {
    static const QString text = plain(u"Commands.downloads", u"Downloads");
    return text;
}

const QString& library() {
    static const QString text = plain(u"Commands.library", u"Library");
    return text;
}

const QString& readingNow() {
    static const QString text = plain(u"Commands.readingNow", u"Reading now");
    return text;
}

const QString& search() {
    static const QString text = plain(u"Commands.search", u"Search");
    return text;
}

const QString& settings() {
    static const QString text = plain(u"Commands.settings", u"Profile/Settings");
    return text;
}

} // namespace Commands

namespace ContextualMenu::Clipboard {

const QString& copy() {
    static const QString text = plain(u"ContextualMenu.Clipboard.Copy", u"Copy");
    return text;
}

QString copyingItems(qint64 a1) {
    return detail::lookup(QStringLiteral("ContextualMenu.Clipboard.CopyingItems"),
                          QStringLiteral("Plural format key: \"Copying %#@num_items@\""), {a1});
}

QString copyingPastingOperation(const QVariant& a1) {
    return detail::lookup(QStringLiteral("ContextualMenu.Clipboard.CopyingPastingOperation"),
                          QStringLiteral("Copying %@"), {a1});
}

const QString& duplicate() {
    static const QString text = plain(u"ContextualMenu.Clipboard.Duplicate", u"Duplicate");
    return text;
}

const QString& duplicateHere() {
    static const QString text = plain(u"ContextualMenu.Clipboard.DuplicateHere", u"Duplicate here");
    return text;
}

const QString& link() {
    static const QString text = plain(u"ContextualMenu.Clipboard.Link", u"Link");
    return text;
}

const QString& linkHere() {
    static const QString text = plain(u"ContextualMenu.Clipboard.LinkHere", u"Link here");
    return text;
}

const QString& move() {
    static const QString text = plain(u"ContextualMenu.Clipboard.Move", u"Move");
    return text;
}

const QString& moveHere() {
    static const QString text = plain(u"ContextualMenu.Clipboard.MoveHere", u"Move here");
    return text;
}

QString movingItems(qint64 a1) {
    return detail::lookup(QStringLiteral("ContextualMenu.Clipboard.MovingItems"),
                          QStringLiteral("Plural format key: \"Moving %#@num_items@\""), {a1});
}

QString movingPastingOperation(const QVariant& a1) {
    return detail::lookup(QStringLiteral("ContextualMenu.Clipboard.MovingPastingOperation"),
                          QStringLiteral("Moving %@"), {a1});
}

const QString& paste() {
    static const QString text = plain(u"ContextualMenu.Clipboard.Paste", u"Paste");
    return text;
}

QString pasteIn(const QVariant& a1) {
    return detail::lookup(QStringLiteral("ContextualMenu.Clipboard.PasteIn"),
                          QStringLiteral("Paste in %@"), {a1});
}

QString pastingFiles(qint64 a1, qint64 a2) {
    return detail::lookup(QStringLiteral("ContextualMenu.Clipboard.PastingFiles"),
                          QStringLiteral("Plural format key: \"%1$#@num_files@.\nHow do you want to paste %2$#@count_it@?\""), {a1, a2});
}

QString pastingFolders(qint64 a1, qint64 a2) {
    return detail::lookup(QStringLiteral("ContextualMenu.Clipboard.PastingFolders"),
                          QStringLiteral("Plural format key: \"%1$#@num_folders@.\nHow do you want to paste %2$#@count_it@?\""), {a1, a2});
}

QString pastingItems(qint64 a1, qint64 a2) {
    return detail::lookup(QStringLiteral("ContextualMenu.Clipboard.PastingItems"),
                          QStringLiteral("Plural format key: \"%1$#@num_files@ and %2$#@num_folders@.\nHow do you want to paste them?\""), {a1, a2});
}

} // namespace ContextualMenu::Clipboard

namespace Date {

const QString& recently() {
    static const QString text = plain(u"Date.recently", u"Recently");
    return text;
}

} // namespace Date

namespace Date::Days {

QString ago(qint64 a1) {
    return detail::lookup(QStringLiteral("Date.days.ago"),
                          QStringLiteral("Plural format key: \"%#@key@\""), {a1});
}

QString count(qint64 a1) {
    return detail::lookup(QStringLiteral("Date.days.count"),
                          QStringLiteral("Plural format key: \"%#@key@\""), {a1});
}

} // namespace Date::Days

namespace Date::Hours {

QString ago(qint64 a1) {
    return detail::lookup(QStringLiteral("Date.hours.ago"),
                          QStringLiteral("Plural format key: \"%#@key@ ago\""), {a1});
}

} // namespace Date::Hours

namespace Date::Minutes {

QString ago(qint64 a1) {
    return detail::lookup(QStringLiteral("Date.minutes.ago"),
                          QStringLiteral("Plural format key: \"%#@key@ ago\""), {a1});
}

} // namespace Date::Minutes

namespace Date::Months {

QString count(qint64 a1) {
    return detail::lookup(QStringLiteral("Date.months.count"),
                          QStringLiteral("Plural format key: \"%#@key@\""), {a1});
}

} // namespace Date::Months

namespace Date::Seconds {

QString ago(qint64 a1) {
    return detail::lookup(QStringLiteral("Date.seconds.ago"),
                          QStringLiteral("Plural format key: \"%#@key@ ago\""), {a1});
}

} // namespace Date::Seconds

namespace Date::Weeks {

QString count(qint64 a1) {
    return detail::lookup(QStringLiteral("Date.weeks.count"),
                          QStringLiteral("Plural format key: \"%#@key@\""), {a1});
}

} // namespace Date::Weeks

namespace Date::Years {

QString count(qint64 a1) {
    return detail::lookup(QStringLiteral("Date.years.count"),
                          QStringLiteral("Plural format key: \"%#@key@\""), {a1});
}

} // namespace Date::Years

namespace DeselectAll {

const QString& compact() {
    static const QString text = plain(u"DeselectAll.Compact", u"None");
    return text;
}

} // namespace DeselectAll

namespace LocalAuthentication {

const QString& authToUnlockContent() {
    static const QString text = plain(u"LocalAuthentication.AuthToUnlockContent", u"Authenticate to unlock this content");
    return text;
}

} // namespace LocalAuthentication

namespace Navigation::Commands {

const QString& back() {
    static const QString text = plain(u"Navigation.Commands.back", u"Back");
    return text;
}

const QString& forward() {
    static const QString text = plain(u"Navigation.Commands.forward", u"Forward");
    return text;
}

} // namespace Navigation::Commands

namespace SelectAll {

const QString& compact() {
    static const QString text = plain(u"SelectAll.Compact", u"All");
    return text;
}

} // namespace SelectAll

namespace SupportID {

const QString& label() {
    static const QString text = plain(u"SupportID.label", u"Support ID");
    return text;
}

} // namespace SupportID

namespace UserID {

const QString& label() {
    static const QString text = plain(u"UserID.label", u"User ID");
    return text;
}

} // namespace UserID

} // namespace Lexora::L10nGlobal
