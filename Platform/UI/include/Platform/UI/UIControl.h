#pragma once

#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

namespace Platform {

/// The events a control sends, as a bit set.
enum class UIControlEvents : std::uint32_t {
    touchDown = 0x1,
    touchDownRepeat = 0x2,
    touchDragInside = 0x4,
    touchDragOutside = 0x8,
    touchDragEnter = 0x10,
    touchDragExit = 0x20,
    touchUpInside = 0x40,
    touchUpOutside = 0x80,
    touchCancel = 0x100,
    allTouchEvents = 0xFFF,
    valueChanged = 0x1000,
    primaryActionTriggered = 0x2000,
    menuActionTriggered = 0x4000,
    editingDidBegin = 0x10000,
    editingChanged = 0x20000,
    editingDidEnd = 0x40000,
    editingDidEndOnExit = 0x80000,
    allEditingEvents = 0xF0000,
    applicationReserved = 0xF000000,
    systemReserved = 0xF0000000,
    allEvents = 0xFFFFFFFF,
};

constexpr UIControlEvents operator|(UIControlEvents a, UIControlEvents b) {
    return UIControlEvents(std::uint32_t(a) | std::uint32_t(b));
}
constexpr bool intersects(UIControlEvents a, UIControlEvents b) {
    return (std::uint32_t(a) & std::uint32_t(b)) != 0;
}

class UIControl;

/// An object that a control calls for its events (the target of a target–action pair).
class UIControlTarget {
public:
    virtual ~UIControlTarget() = default;
    virtual void invoke(UIControl& sender) = 0;
};

/// A view that turns mouse presses into control events and sends them to its targets. The
/// control holds its targets weakly, as the platform's controls do: whoever adds a target
/// keeps it alive. Main thread only.
class UIControl : public QWidget {
public:
    explicit UIControl(QWidget* parent = nullptr);
    ~UIControl() override;

    /// Adds `target` for `events` (merged with the events it already has).
    void addTarget(const std::shared_ptr<UIControlTarget>& target, UIControlEvents events);
    /// Takes `events` away from `target` (null: from every target); a target left without
    /// events is dropped.
    void removeTarget(const UIControlTarget* target, UIControlEvents events);
    /// The events registered for `target` (0 when none).
    UIControlEvents eventsFor(const UIControlTarget* target) const;
    /// Calls every live target registered for any of `events`, in the order they were added.
    void sendActions(UIControlEvents events);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isHighlighted() const { return m_highlighted; }
    bool isTracking() const { return m_tracking; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    /// The tap of a control: the default sends primary action triggered after touch up inside.
    virtual void tapped();

private:
    struct Entry {
        std::weak_ptr<UIControlTarget> target;
        const UIControlTarget* identity;
        UIControlEvents events;
    };
    std::vector<Entry> m_entries;
    bool m_selected = false;
    bool m_highlighted = false;
    bool m_tracking = false;
    bool m_inside = false;
};

} // namespace Platform
