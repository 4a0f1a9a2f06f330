#include <Utilities/Cursor.h>

#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>

namespace Utilities {

namespace {

/// One clear 1 × 1 picture for the life of the process; its identity marks our cursor.
const QPixmap& transparentImage() {
    static const QPixmap image = [] {
        QPixmap pixmap(1, 1);
        pixmap.fill(Qt::transparent);
        return pixmap;
    }();
    return image;
}

} // namespace

bool Cursor::isHidden() {
    const QCursor* current = QGuiApplication::overrideCursor();
    return current != nullptr && current->shape() == Qt::BitmapCursor &&
           current->pixmap().cacheKey() == transparentImage().cacheKey();
}

void Cursor::setHidden(bool hidden) {
    if (hidden == isHidden())
        return;
    if (hidden)
        QGuiApplication::setOverrideCursor(QCursor(transparentImage(), 0, 0));
    else
        QGuiApplication::restoreOverrideCursor();
}

} // namespace Utilities
