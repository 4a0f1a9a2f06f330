#pragma once

#include <Platform/UI/UIControl.h>

namespace Platform {

/// An on/off switch. A tap flips it and sends value changed; `setOn` sends nothing.
class UISwitch : public UIControl {
public:
    explicit UISwitch(QWidget* parent = nullptr);
    bool isOn() const { return m_on; }
    void setOn(bool on, bool animated = false);
    QSize sizeHint() const override { return QSize(51, 31); }

protected:
    void tapped() override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_on = false;
};

} // namespace Platform
