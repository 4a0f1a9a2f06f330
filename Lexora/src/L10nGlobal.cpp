/*
 * Turns each catalogue entry into an accessor that hands its key, its English default and its
 * arguments to `detail::lookup`, which reads the strings bundle in the current default locale.
 * Three macros write the accessors with no argument or one; those with two counts are written out
 * by hand. A word without arguments stays in the language of its first call for the rest of the
 * process, while a word with arguments follows a later change of the default locale. The macros
 * are undefined at the end, so they do not reach code after this point.
 */
#include <Lexora/L10nGlobal.h>

#include "Lookup.h"

// Every word is a lookup of its key with its English default. A word without arguments
// keeps its first result: the function-local static is initialised once, thread-safely.
#define LEXORA_PLAIN_WORD(name, key, english)                                   \
    const QString& name() {                                                    \
        static const QString text =                                            \
            detail::lookup(QStringLiteral(key), QStringLiteral(english), {});  \
        return text;                                                           \
    }
// Words with an Int or an Any argument are formatted at every call.
#define LEXORA_COUNT_WORD(name, key, english)                                  \
    QString name(qint64 count) {                                               \
        return detail::lookup(QStringLiteral(key), QStringLiteral(english), {count}); \
    }
// The value fills the single `%@` of the text: `disableAction(5)` turns "Disable %@" into "Disable
// 5". The result depends on the value, so it is returned by value and not kept in a static.
#define LEXORA_ANY_WORD(name, key, english)                                    \
    QString name(const QVariant& value) {                                      \
        return detail::lookup(QStringLiteral(key), QStringLiteral(english), {value}); \
    }

namespace Lexora::L10nGlobal {

// The key is written out and not derived from the function's name: `dark` reads "Dark", and
// `continue_` and `delete_` carry an underscore because the bare words are C++ keywords. Keys are
// exact in case and spaces. A mistyped key of a plain word shows the English default in all
// languages and logs nothing, because a missing key is no misfit.
LEXORA_PLAIN_WORD(add, "add", "Add")
LEXORA_PLAIN_WORD(addNew, "addNew", "Add New")
LEXORA_PLAIN_WORD(apply, "apply", "Apply")
LEXORA_PLAIN_WORD(back, "back", "Back")
LEXORA_PLAIN_WORD(cancel, "cancel", "Cancel")
LEXORA_PLAIN_WORD(close, "close", "Close")
LEXORA_PLAIN_WORD(configure, "configure", "Configure")
LEXORA_PLAIN_WORD(continue_, "continue", "Continue")
LEXORA_PLAIN_WORD(copiedToClipboard, "copiedToClipboard", "Copied to clipboard")
LEXORA_PLAIN_WORD(dark, "Dark", "Dark")
LEXORA_PLAIN_WORD(delete_, "delete", "Delete")
LEXORA_COUNT_WORD(deleteDownload, "deleteDownload", "Plural format key: \"Remove %#@num_downloads@\"")
LEXORA_PLAIN_WORD(deleteEverywhere, "deleteEverywhere", "Delete Everywhere")
LEXORA_PLAIN_WORD(deselectAll, "DeselectAll", "Deselect all")
LEXORA_ANY_WORD(disableAction, "disable action", "Disable %@")
LEXORA_PLAIN_WORD(disabled, "Disabled", "Disabled")
LEXORA_PLAIN_WORD(discard, "Discard", "Discard")
LEXORA_PLAIN_WORD(dismiss, "Dismiss", "Dismiss")
LEXORA_PLAIN_WORD(done, "done", "Done")
LEXORA_PLAIN_WORD(edit, "edit", "Edit")
LEXORA_ANY_WORD(enableAction, "enable action", "Enable %@")
LEXORA_PLAIN_WORD(error, "Error", "Something went wrong...")
LEXORA_PLAIN_WORD(exit, "Exit", "Exit")
LEXORA_PLAIN_WORD(features, "Features", "Features")
LEXORA_PLAIN_WORD(finish, "finish", "Finish")
LEXORA_PLAIN_WORD(genericDeviceName, "GenericDeviceName", "device")
LEXORA_PLAIN_WORD(hide, "hide", "Hide")
LEXORA_ANY_WORD(hideAction, "hide action", "Hide %@")
LEXORA_PLAIN_WORD(imagePlayground, "Image Playground", "Image Playground")
LEXORA_PLAIN_WORD(learnMore, "LearnMore", "Learn more")
LEXORA_PLAIN_WORD(light, "Light", "Light")
LEXORA_PLAIN_WORD(loading, "loading", "Loading")
LEXORA_PLAIN_WORD(manage, "Manage", "Manage")
LEXORA_PLAIN_WORD(menu, "Menu", "Menu")
LEXORA_PLAIN_WORD(moreInfo, "MoreInfo", "More info")
LEXORA_PLAIN_WORD(navigate, "Navigate", "Navigate")
LEXORA_PLAIN_WORD(next, "next", "Next")
LEXORA_PLAIN_WORD(no, "no", "No")
LEXORA_PLAIN_WORD(offload, "Offload", "Remove Download")
LEXORA_PLAIN_WORD(ok, "ok", "Ok")
LEXORA_PLAIN_WORD(pageFilters, "Page filters", "Page filters")
LEXORA_COUNT_WORD(pages, "pages", "Plural format key: \"%#@num_pages@\"")
LEXORA_PLAIN_WORD(presets, "Presets", "Presets")
LEXORA_PLAIN_WORD(reader, "Reader", "Reader")
LEXORA_PLAIN_WORD(reload, "Reload", "Reload")
LEXORA_PLAIN_WORD(rename, "Rename", "Rename")
LEXORA_PLAIN_WORD(resume, "resume", "Resume")
LEXORA_PLAIN_WORD(retry, "retry", "Retry")
LEXORA_PLAIN_WORD(save, "save", "Save")
LEXORA_PLAIN_WORD(seeAll, "SeeAll", "See All")
LEXORA_PLAIN_WORD(select, "Select", "Select")
LEXORA_PLAIN_WORD(selectAll, "SelectAll", "Select all")
LEXORA_PLAIN_WORD(settings, "Settings", "Settings")
LEXORA_PLAIN_WORD(share, "Share", "Share")
LEXORA_PLAIN_WORD(show, "show", "Show")
LEXORA_ANY_WORD(showAction, "show action", "Show %@")
LEXORA_PLAIN_WORD(skip, "Skip", "Skip")
LEXORA_PLAIN_WORD(sortBy, "Sort by", "Sort by")
LEXORA_PLAIN_WORD(streamed, "Streamed", "Streamed")
LEXORA_ANY_WORD(timeReading, "TimeReading", "Time reading: %@")
LEXORA_PLAIN_WORD(yes, "yes", "Yes")

namespace Commands {
// `Commands::settings` and the outer `settings` are separate entries with separate texts,
// "Profile/Settings" and "Settings". Inside this namespace the unqualified name means the former.
LEXORA_PLAIN_WORD(downloads, "Commands.downloads", "Downloads")
LEXORA_PLAIN_WORD(library, "Commands.library", "Library")
LEXORA_PLAIN_WORD(readingNow, "Commands.readingNow", "Reading now")
LEXORA_PLAIN_WORD(search, "Commands.search", "Search")
LEXORA_PLAIN_WORD(settings, "Commands.settings", "Profile/Settings")
} // namespace Commands

namespace ContextualMenu::Clipboard {
// The last part of these keys starts with a capital although the function's name does not, as in
// "ContextualMenu.Clipboard.Copy" for `copy`. The keys of `Commands` keep the small letter, so
// neither pattern can be applied to the other.
LEXORA_PLAIN_WORD(copy, "ContextualMenu.Clipboard.Copy", "Copy")
LEXORA_COUNT_WORD(copyingItems, "ContextualMenu.Clipboard.CopyingItems", "Plural format key: \"Copying %#@num_items@\"")
LEXORA_ANY_WORD(copyingPastingOperation, "ContextualMenu.Clipboard.CopyingPastingOperation", "Copying %@")
LEXORA_PLAIN_WORD(duplicate, "ContextualMenu.Clipboard.Duplicate", "Duplicate")
LEXORA_PLAIN_WORD(duplicateHere, "ContextualMenu.Clipboard.DuplicateHere", "Duplicate here")
LEXORA_PLAIN_WORD(link, "ContextualMenu.Clipboard.Link", "Link")
LEXORA_PLAIN_WORD(linkHere, "ContextualMenu.Clipboard.LinkHere", "Link here")
LEXORA_PLAIN_WORD(move, "ContextualMenu.Clipboard.Move", "Move")
LEXORA_PLAIN_WORD(moveHere, "ContextualMenu.Clipboard.MoveHere", "Move here")
LEXORA_COUNT_WORD(movingItems, "ContextualMenu.Clipboard.MovingItems", "Plural format key: \"Moving %#@num_items@\"")
LEXORA_ANY_WORD(movingPastingOperation, "ContextualMenu.Clipboard.MovingPastingOperation", "Moving %@")
LEXORA_PLAIN_WORD(paste, "ContextualMenu.Clipboard.Paste", "Paste")
LEXORA_ANY_WORD(pasteIn, "ContextualMenu.Clipboard.PasteIn", "Paste in %@")
QString pastingFiles(qint64 first, qint64 second) {
    // `%1$` takes `first` and `%2$` takes `second`, whatever their order in a translation. The
    // first chooses the noun and the second the pronoun, each on its own: (3, 1) reads "3
    // files.\nHow do you want to paste it?". Nothing here checks that the two counts agree, so the
    // caller normally passes the same number twice.
    return detail::lookup(QStringLiteral("ContextualMenu.Clipboard.PastingFiles"),
                          QStringLiteral("Plural format key: \"%1$#@num_files@.\nHow do you want to paste %2$#@count_it@?\""),
                          {first, second});
}
// `second` is again the count behind the pronoun, not a number of other things: (1, 1) ends in
// "paste it?" and (2, 2) in "paste them?".
QString pastingFolders(qint64 first, qint64 second) {
    return detail::lookup(QStringLiteral("ContextualMenu.Clipboard.PastingFolders"),
                          QStringLiteral("Plural format key: \"%1$#@num_folders@.\nHow do you want to paste %2$#@count_it@?\""),
                          {first, second});
}
// Here `second` counts folders, unlike in the two functions above: (1, 3) means one file and three
// folders. The closing "them" is fixed text, so (1, 1) says "them" as well.
QString pastingItems(qint64 first, qint64 second) {
    // Both arguments are integers, so swapping them would still fit the format and log nothing;
    // just the text would be wrong.
    return detail::lookup(QStringLiteral("ContextualMenu.Clipboard.PastingItems"),
                          QStringLiteral("Plural format key: \"%1$#@num_files@ and %2$#@num_folders@.\nHow do you want to paste them?\""),
                          {first, second});
}
} // namespace ContextualMenu::Clipboard

namespace Date {
LEXORA_PLAIN_WORD(recently, "Date.recently", "Recently")
} // namespace Date

namespace Date::Days {
// Both defaults are the same, so the key alone separates "2 days ago" from "2 days"; the word
// "ago" comes from the table's plural variants. Zero is formatted like other counts: `ago(0)`
// reads "0 days ago".
LEXORA_COUNT_WORD(ago, "Date.days.ago", "Plural format key: \"%#@key@\"")
LEXORA_COUNT_WORD(count, "Date.days.count", "Plural format key: \"%#@key@\"")
} // namespace Date::Days

namespace Date::Hours {
// Here "ago" stands in the format itself, outside the plural variable, so the variants hold just
// the number and the noun: 2 gives "2 hours" and then " ago".
LEXORA_COUNT_WORD(ago, "Date.hours.ago", "Plural format key: \"%#@key@ ago\"")
} // namespace Date::Hours

namespace Date::Minutes {
// The count is shown as passed, with no conversion between units: 90 stays 90 minutes and does not
// become an hour and a half.
LEXORA_COUNT_WORD(ago, "Date.minutes.ago", "Plural format key: \"%#@key@ ago\"")
} // namespace Date::Minutes

namespace Date::Months {
LEXORA_COUNT_WORD(count, "Date.months.count", "Plural format key: \"%#@key@\"")
} // namespace Date::Months

namespace Date::Seconds {
// The text is a snapshot of the count given. A display that follows the time has to call again
// with a new count.
LEXORA_COUNT_WORD(ago, "Date.seconds.ago", "Plural format key: \"%#@key@ ago\"")
} // namespace Date::Seconds

namespace Date::Weeks {
// The defaults of weeks, months and years are identical, so a key copied from a neighbour would
// still give a well-formed text, but for the wrong unit.
LEXORA_COUNT_WORD(count, "Date.weeks.count", "Plural format key: \"%#@key@\"")
} // namespace Date::Weeks

namespace Date::Years {
LEXORA_COUNT_WORD(count, "Date.years.count", "Plural format key: \"%#@key@\"")
} // namespace Date::Years

namespace DeselectAll {
// This namespace differs from the function `deselectAll` just by its first letter. The keys
// "DeselectAll" and "DeselectAll.Compact" are independent entries, reading "Deselect all" and
// "None".
LEXORA_PLAIN_WORD(compact, "DeselectAll.Compact", "None")
} // namespace DeselectAll

namespace LocalAuthentication {
LEXORA_PLAIN_WORD(authToUnlockContent, "LocalAuthentication.AuthToUnlockContent", "Authenticate to unlock this content")
} // namespace LocalAuthentication

namespace Navigation::Commands {
// Reads "Back" in English like the outer `back`, but through its own key, so a translation may
// word the two differently.
LEXORA_PLAIN_WORD(back, "Navigation.Commands.back", "Back")
LEXORA_PLAIN_WORD(forward, "Navigation.Commands.forward", "Forward")
} // namespace Navigation::Commands

namespace SelectAll {
LEXORA_PLAIN_WORD(compact, "SelectAll.Compact", "All")
} // namespace SelectAll

namespace SupportID {
// Just the label: the identifier is not an argument, so the caller places it beside the text.
LEXORA_PLAIN_WORD(label, "SupportID.label", "Support ID")
} // namespace SupportID

namespace UserID {
LEXORA_PLAIN_WORD(label, "UserID.label", "User ID")
} // namespace UserID

} // namespace Lexora::L10nGlobal

#undef LEXORA_PLAIN_WORD
#undef LEXORA_COUNT_WORD
#undef LEXORA_ANY_WORD
