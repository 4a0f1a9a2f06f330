#pragma once

#include <QWidget>

namespace Utilities {

/// A view whose own area takes no touches: a touch on it that meets none of its subviews goes
/// to whatever lies behind it; its subviews take touches as usual (also those added, moved or
/// resized later). Main thread only.
class PassthroughView : public QWidget {
public:
    explicit PassthroughView(QWidget* parent = nullptr);

protected:
    void childEvent(QChildEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshTouchArea();
};

} // namespace Utilities
