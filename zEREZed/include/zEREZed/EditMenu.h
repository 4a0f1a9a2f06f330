#pragma once

#include <QString>

#include <optional>

namespace zEREZed {

/// The actions of the reader's text-selection menu. `copy` is the web view's own.
enum class EditMenuAction { share, highlight, highlightWithNote, updateHighlightNote, define, play, copy };

/// The action of a message selector ("share:", "highlight:", "highlightWithNote:",
/// "updateHighlightNote:", "define:", "play:", "copy:"); none for any other text.
std::optional<EditMenuAction> editMenuAction(const QString& selector);
QString editMenuSelector(EditMenuAction action);

/// What the menu check looks at.
struct EditMenuState {
    bool useReaderMenuController = false;
    bool isShare = false;
    bool isColors = false;
    bool isOneWord = false;
    bool bookHasMediaOverlays = false;
    bool enableTTS = false;
    bool allowSharing = false;
};

/// Whether the reader's menu offers `action` (none for an action it does not know);
/// `platformAnswer` is the web view's own answer, which stands when the reader's menu is off.
bool canPerformEditMenuAction(std::optional<EditMenuAction> action, const EditMenuState& state,
                              bool platformAnswer);

} // namespace zEREZed
