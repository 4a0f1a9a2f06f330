#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

namespace Platform::detail {

/// Owns a widget that a Qt parent may also destroy: deletes it when still alive, and reads
/// as null once Qt has destroyed it.
class OwnedWidget {
public:
    OwnedWidget() = default;
    ~OwnedWidget() { reset(); }
    OwnedWidget(const OwnedWidget&) = delete;
    OwnedWidget& operator=(const OwnedWidget&) = delete;

    QWidget* get() const { return m_widget.data(); }

    void reset(std::unique_ptr<QWidget> widget = {}) {
        std::unique_ptr<QWidget> previous(m_widget.data());
        m_widget = widget.release();
    }

private:
    QPointer<QWidget> m_widget;
};

} // namespace Platform::detail
