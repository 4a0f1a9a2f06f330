#pragma once

#include <QColor>
#include <QRectF>

#include <functional>

class QWidget;

namespace zEREZed {

/// What the reader's bottom menus (player, fonts) share. Main thread.
///
/// A tap anywhere on `root` reaches `tapped` with the child under the finger (or `root`
/// itself), once the tap has ended.
void addMenuTap(QWidget* root, std::function<void(QWidget* touched)> tapped);
/// The menu's panel: a child of `root` at `frame` on `background`, with the menus' soft shadow
/// all round.
QWidget* addMenuPanel(QWidget* root, QRectF frame, QColor background);

} // namespace zEREZed
