#pragma once

#include <Platform/Image.h>

#include <QColor>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace Platform {

/// One button a swiped table row shows beside it. Its handler gets the action, the button
/// (the source view) and a completion to call with whether the action was done; the row
/// closes when it is called.
class UIContextualAction {
public:
    enum class Style { normal, destructive };
    using Handler = std::function<void(UIContextualAction& action, QWidget* sourceView, std::function<void(bool)> completion)>;

    UIContextualAction(Style style, QString title, Handler handler)
        : style(style), title(std::move(title)), handler(std::move(handler)) {}

    Style style;
    QString title;
    Handler handler;
    /// None: red for a destructive action, grey otherwise.
    std::optional<QColor> backgroundColor;
    Image image;

    QColor effectiveBackgroundColor() const {
        if (backgroundColor) {
            return *backgroundColor;
        }
        return style == Style::destructive ? QColor(255, 59, 48) : QColor(142, 142, 147);
    }
};

/// The actions of one side of a row, the first outermost. A full swipe (past 60 % of the
/// row) performs the first action when `performsFirstActionWithFullSwipe`.
struct UISwipeActionsConfiguration {
    std::vector<std::shared_ptr<UIContextualAction>> actions;
    bool performsFirstActionWithFullSwipe = true;
};

} // namespace Platform
