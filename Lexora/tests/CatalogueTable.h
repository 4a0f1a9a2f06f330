// Every word of the catalogue: its key, its English default and its accessor.
#pragma once

#include <Lexora/L10nGlobal.h>

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

namespace LexoraTesting {

using namespace Lexora;

// A row ties three things together that the tests compare: the accessor's result, the expected
// English and the table entry found under the key.
struct PlainWord {
    // Used to read the bundle directly, past the accessor, so it must repeat the accessor's key
    // exactly, capitals and spaces included: "Sort by", "SeeAll".
    const char* key;
    // Serves as the expected text twice: for the accessor in English and for the entry of the
    // English table. Changing an English text therefore means changing the default, the table and
    // this row together.
    const char* english;
    // The return type is a reference to the accessor's kept text, so a word with an argument does
    // not fit this type. The first call through the pointer fixes the word's language for the
    // process, which is why a check in another language needs a process that has not read it yet.
    const QString& (*read)();
};

// The tests loop over these rows, so a new plain word is covered once it has a row here. The order
// of rows has no meaning. Being `inline`, the list is one object even when several sources include
// this header. A row pairing a key with another word's accessor is caught when the two texts
// differ in English or in Polish.
inline const QList<PlainWord> kPlainWords = {
    {"add", "Add", &L10nGlobal::add},
    {"addNew", "Add New", &L10nGlobal::addNew},
    {"apply", "Apply", &L10nGlobal::apply},
    {"back", "Back", &L10nGlobal::back},
    {"cancel", "Cancel", &L10nGlobal::cancel},
    {"close", "Close", &L10nGlobal::close},
    {"configure", "Configure", &L10nGlobal::configure},
    {"continue", "Continue", &L10nGlobal::continue_},
    {"copiedToClipboard", "Copied to clipboard", &L10nGlobal::copiedToClipboard},
    {"Dark", "Dark", &L10nGlobal::dark},
    {"delete", "Delete", &L10nGlobal::delete_},
    {"deleteEverywhere", "Delete Everywhere", &L10nGlobal::deleteEverywhere},
    {"DeselectAll", "Deselect all", &L10nGlobal::deselectAll},
    {"Disabled", "Disabled", &L10nGlobal::disabled},
    {"Discard", "Discard", &L10nGlobal::discard},
    {"Dismiss", "Dismiss", &L10nGlobal::dismiss},
    {"done", "Done", &L10nGlobal::done},
    {"edit", "Edit", &L10nGlobal::edit},
    {"Error", "Something went wrong...", &L10nGlobal::error},
    {"Exit", "Exit", &L10nGlobal::exit},
    {"Features", "Features", &L10nGlobal::features},
    {"finish", "Finish", &L10nGlobal::finish},
    {"GenericDeviceName", "device", &L10nGlobal::genericDeviceName},
    {"hide", "Hide", &L10nGlobal::hide},
    {"Image Playground", "Image Playground", &L10nGlobal::imagePlayground},
    {"LearnMore", "Learn more", &L10nGlobal::learnMore},
    {"Light", "Light", &L10nGlobal::light},
    {"loading", "Loading", &L10nGlobal::loading},
    {"Manage", "Manage", &L10nGlobal::manage},
    {"Menu", "Menu", &L10nGlobal::menu},
    {"MoreInfo", "More info", &L10nGlobal::moreInfo},
    {"Navigate", "Navigate", &L10nGlobal::navigate},
    {"next", "Next", &L10nGlobal::next},
    {"no", "No", &L10nGlobal::no},
    {"Offload", "Remove Download", &L10nGlobal::offload},
    {"ok", "Ok", &L10nGlobal::ok},
    {"Page filters", "Page filters", &L10nGlobal::pageFilters},
    {"Presets", "Presets", &L10nGlobal::presets},
    {"Reader", "Reader", &L10nGlobal::reader},
    {"Reload", "Reload", &L10nGlobal::reload},
    {"Rename", "Rename", &L10nGlobal::rename},
    {"resume", "Resume", &L10nGlobal::resume},
    {"retry", "Retry", &L10nGlobal::retry},
    {"save", "Save", &L10nGlobal::save},
    {"SeeAll", "See All", &L10nGlobal::seeAll},
    {"Select", "Select", &L10nGlobal::select},
    {"SelectAll", "Select all", &L10nGlobal::selectAll},
    {"Settings", "Settings", &L10nGlobal::settings},
    {"Share", "Share", &L10nGlobal::share},
    {"show", "Show", &L10nGlobal::show},
    {"Skip", "Skip", &L10nGlobal::skip},
    {"Sort by", "Sort by", &L10nGlobal::sortBy},
    {"Streamed", "Streamed", &L10nGlobal::streamed},
    {"yes", "Yes", &L10nGlobal::yes},
    {"Commands.downloads", "Downloads", &L10nGlobal::Commands::downloads},
    {"Commands.library", "Library", &L10nGlobal::Commands::library},
    {"Commands.readingNow", "Reading now", &L10nGlobal::Commands::readingNow},
    {"Commands.search", "Search", &L10nGlobal::Commands::search},
    {"Commands.settings", "Profile/Settings", &L10nGlobal::Commands::settings},
    {"ContextualMenu.Clipboard.Copy", "Copy", &L10nGlobal::ContextualMenu::Clipboard::copy},
    {"ContextualMenu.Clipboard.Duplicate", "Duplicate", &L10nGlobal::ContextualMenu::Clipboard::duplicate},
    {"ContextualMenu.Clipboard.DuplicateHere", "Duplicate here", &L10nGlobal::ContextualMenu::Clipboard::duplicateHere},
    {"ContextualMenu.Clipboard.Link", "Link", &L10nGlobal::ContextualMenu::Clipboard::link},
    {"ContextualMenu.Clipboard.LinkHere", "Link here", &L10nGlobal::ContextualMenu::Clipboard::linkHere},
    {"ContextualMenu.Clipboard.Move", "Move", &L10nGlobal::ContextualMenu::Clipboard::move},
    {"ContextualMenu.Clipboard.MoveHere", "Move here", &L10nGlobal::ContextualMenu::Clipboard::moveHere},
    {"ContextualMenu.Clipboard.Paste", "Paste", &L10nGlobal::ContextualMenu::Clipboard::paste},
    {"Date.recently", "Recently", &L10nGlobal::Date::recently},
    {"DeselectAll.Compact", "None", &L10nGlobal::DeselectAll::compact},
    {"LocalAuthentication.AuthToUnlockContent", "Authenticate to unlock this content", &L10nGlobal::LocalAuthentication::authToUnlockContent},
    {"Navigation.Commands.back", "Back", &L10nGlobal::Navigation::Commands::back},
    {"Navigation.Commands.forward", "Forward", &L10nGlobal::Navigation::Commands::forward},
    {"SelectAll.Compact", "All", &L10nGlobal::SelectAll::compact},
    {"SupportID.label", "Support ID", &L10nGlobal::SupportID::label},
    {"UserID.label", "User ID", &L10nGlobal::UserID::label},
};

// The rows for words with one argument of any kind. No sample result is stored, because the tests
// build it from the text and the argument they pass.
struct AnyWord {
    const char* key;
    // Holds one `%@`, which the tests replace with the argument's text to get the expected result:
    // "Hide %@" with "Wi-Fi" must give "Hide Wi-Fi". With a numbered or different conversion that
    // replacement would find nothing.
    const char* english;
    // Taking a `QVariant` lets one pointer serve an integer, a string and a fraction, each
    // converted implicitly at the call. The result is a fresh string, so the same row can be read
    // in English and then in Polish within one process.
    QString (*call)(const QVariant&);
};

// The texts for Polish are not listed; the tests read them from the table under the same key. A
// word belongs here when its accessor takes a `QVariant`, while words that take counts go into the
// plural list, where the grammar of the number matters.
inline const QList<AnyWord> kAnyWords = {
    {"disable action", "Disable %@", &L10nGlobal::disableAction},
    {"enable action", "Enable %@", &L10nGlobal::enableAction},
    {"hide action", "Hide %@", &L10nGlobal::hideAction},
    {"show action", "Show %@", &L10nGlobal::showAction},
    {"TimeReading", "Time reading: %@", &L10nGlobal::timeReading},
    {"ContextualMenu.Clipboard.CopyingPastingOperation", "Copying %@", &L10nGlobal::ContextualMenu::Clipboard::copyingPastingOperation},
    {"ContextualMenu.Clipboard.MovingPastingOperation", "Moving %@", &L10nGlobal::ContextualMenu::Clipboard::movingPastingOperation},
    {"ContextualMenu.Clipboard.PasteIn", "Paste in %@", &L10nGlobal::ContextualMenu::Clipboard::pasteIn},
};

// Plural words: the key, the code default, and the English text for 1 and for 2 (for two
// arguments: for (1, 1) and for (2, 2)).
struct PluralWord {
    // The same key must lead to a plural entry in the English and in the Polish table, as the
    // tests read both.
    const char* key;
    // The whole default with its wrapper: the 20 characters `Plural format key: "` before the
    // format and one quote after it. A test cuts both off and expects the rest, such as
    // `%#@num_pages@`, as the format in the English table, so the wrapper's length must not
    // change.
    const char* english;
    // Accepts two counts for all rows so that one loop can call words with one count and words
    // with two. A plain function pointer of this type could not point at the accessors with one
    // parameter.
    std::function<QString(qint64, qint64)> call;
    // Comes from the plural rules of the table and not from the default, which has no variants. It
    // therefore also shows that the table was found and used.
    const char* forOne;
    // The number 2 takes the general English form; together with 1 it reaches both forms that
    // English distinguishes.
    const char* forTwo;
};

// Each lambda adapts its accessor to the common two-count signature; the rows for one count leave
// the second parameter unnamed and drop it. Several rows share the same default, for example
// "Date.days.ago" and "Date.days.count", so the sample texts are what tells them apart: "1 day
// ago" against "1 day". For "PastingItems" the pair (1, 1) means one file and one folder, and the
// text still ends in "them".
inline const QList<PluralWord> kPluralWords = {
    {"deleteDownload", "Plural format key: \"Remove %#@num_downloads@\"",
     [](qint64 a, qint64) { return L10nGlobal::deleteDownload(a); },
     "Remove 1 download", "Remove 2 downloads"},
    {"pages", "Plural format key: \"%#@num_pages@\"",
     [](qint64 a, qint64) { return L10nGlobal::pages(a); },
     "1 page", "2 pages"},
    {"ContextualMenu.Clipboard.CopyingItems", "Plural format key: \"Copying %#@num_items@\"",
     [](qint64 a, qint64) { return L10nGlobal::ContextualMenu::Clipboard::copyingItems(a); },
     "Copying 1 item", "Copying 2 items"},
    {"ContextualMenu.Clipboard.MovingItems", "Plural format key: \"Moving %#@num_items@\"",
     [](qint64 a, qint64) { return L10nGlobal::ContextualMenu::Clipboard::movingItems(a); },
     "Moving 1 item", "Moving 2 items"},
    {"ContextualMenu.Clipboard.PastingFiles", "Plural format key: \"%1$#@num_files@.\nHow do you want to paste %2$#@count_it@?\"",
     [](qint64 a, qint64 b) { return L10nGlobal::ContextualMenu::Clipboard::pastingFiles(a, b); },
     "1 file.\nHow do you want to paste it?", "2 files.\nHow do you want to paste them?"},
    {"ContextualMenu.Clipboard.PastingFolders", "Plural format key: \"%1$#@num_folders@.\nHow do you want to paste %2$#@count_it@?\"",
     [](qint64 a, qint64 b) { return L10nGlobal::ContextualMenu::Clipboard::pastingFolders(a, b); },
     "1 folder.\nHow do you want to paste it?", "2 folders.\nHow do you want to paste them?"},
    {"ContextualMenu.Clipboard.PastingItems", "Plural format key: \"%1$#@num_files@ and %2$#@num_folders@.\nHow do you want to paste them?\"",
     [](qint64 a, qint64 b) { return L10nGlobal::ContextualMenu::Clipboard::pastingItems(a, b); },
     "1 file and 1 folder.\nHow do you want to paste them?", "2 files and 2 folders.\nHow do you want to paste them?"},
    {"Date.days.ago", "Plural format key: \"%#@key@\"",
     [](qint64 a, qint64) { return L10nGlobal::Date::Days::ago(a); },
     "1 day ago", "2 days ago"},
    {"Date.days.count", "Plural format key: \"%#@key@\"",
     [](qint64 a, qint64) { return L10nGlobal::Date::Days::count(a); },
     "1 day", "2 days"},
    {"Date.hours.ago", "Plural format key: \"%#@key@ ago\"",
     [](qint64 a, qint64) { return L10nGlobal::Date::Hours::ago(a); },
     "1 hour ago", "2 hours ago"},
    {"Date.minutes.ago", "Plural format key: \"%#@key@ ago\"",
     [](qint64 a, qint64) { return L10nGlobal::Date::Minutes::ago(a); },
     "1 minute ago", "2 minutes ago"},
    {"Date.months.count", "Plural format key: \"%#@key@\"",
     [](qint64 a, qint64) { return L10nGlobal::Date::Months::count(a); },
     "1 month", "2 months"},
    {"Date.seconds.ago", "Plural format key: \"%#@key@ ago\"",
     [](qint64 a, qint64) { return L10nGlobal::Date::Seconds::ago(a); },
     "1 second ago", "2 seconds ago"},
    {"Date.weeks.count", "Plural format key: \"%#@key@\"",
     [](qint64 a, qint64) { return L10nGlobal::Date::Weeks::count(a); },
     "1 week", "2 weeks"},
    {"Date.years.count", "Plural format key: \"%#@key@\"",
     [](qint64 a, qint64) { return L10nGlobal::Date::Years::count(a); },
     "1 year", "2 years"},
};

} // namespace LexoraTesting
