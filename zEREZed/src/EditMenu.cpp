/*
 * Translates edit menu actions to selector strings and back, and decides whether the menu may
 * offer an action for the current selection. Both lookups scan one table, so an action without a
 * row there is found in neither direction.
 */
#include <zEREZed/EditMenu.h>

#include <array>
#include <utility>

namespace zEREZed {

namespace {

constexpr std::array<std::pair<EditMenuAction, const char*>, 7> selectors{{
    {EditMenuAction::share, "share:"},
    {EditMenuAction::highlight, "highlight:"},
    {EditMenuAction::highlightWithNote, "highlightWithNote:"},
    {EditMenuAction::updateHighlightNote, "updateHighlightNote:"},
    {EditMenuAction::define, "define:"},
    {EditMenuAction::play, "play:"},
    {EditMenuAction::copy, "copy:"},
}};

} // namespace

std::optional<EditMenuAction> editMenuAction(const QString& selector) {
    for (const auto& [action, name] : selectors) {
        if (selector == QLatin1String(name)) {
            return action;
        }
    }
    return std::nullopt;
}

QString editMenuSelector(EditMenuAction action) {
    for (const auto& [candidate, name] : selectors) {
        if (candidate == action) {
            return QString::fromLatin1(name);
        }
    }
    // An action without a row gives a null string.
    return {};
}

bool canPerformEditMenuAction(std::optional<EditMenuAction> action, const EditMenuState& state, bool platformAnswer) {
    // When the reader's own menu is not in use, the platform's answer stands, whatever the action.
    if (!state.useReaderMenuController) {
        return platformAnswer;
    }
    // These two states and an unknown selector rule out every action before its own condition is
    // looked at.
    if (state.isShare || state.isColors || !action) {
        return false;
    }
    switch (*action) {
    case EditMenuAction::highlight:
    case EditMenuAction::highlightWithNote:
    case EditMenuAction::updateHighlightNote:
        return true;
    case EditMenuAction::define:
        return state.isOneWord;
    case EditMenuAction::play:
        return state.bookHasMediaOverlays || state.enableTTS;
    case EditMenuAction::share:
    case EditMenuAction::copy:
        return state.allowSharing;
    }
    return false;
}

} // namespace zEREZed
