#pragma once

#include <QString>

namespace Platform {

/// The user-interface kinds of a device.
enum class UIUserInterfaceIdiom { unspecified = -1, phone = 0, pad = 1, tv = 2, carPlay = 3, mac = 5 };

/// The current device. On this platform it is a desktop computer: the user-interface kind
/// is `mac` unless a setting (or a test) says otherwise. Every member may be read from any
/// thread.
class UIDevice {
public:
    /// The one device object of the process.
    static const UIDevice& current();

    UIUserInterfaceIdiom userInterfaceIdiom() const;
    /// Replaces the user-interface kind the device reports; returns the previous one.
    static UIUserInterfaceIdiom setUserInterfaceIdiom(UIUserInterfaceIdiom idiom);
    /// The host's name (the kernel's node name).
    QString name() const;

private:
    UIDevice() = default;
};

/// Interface orientations of a window scene.
enum class UIInterfaceOrientation { unknown = 0, portrait = 1, portraitUpsideDown = 2, landscapeRight = 3, landscapeLeft = 4 };
/// Physical orientations of a device.
enum class UIDeviceOrientation {
    unknown = 0, portrait = 1, portraitUpsideDown = 2, landscapeLeft = 3, landscapeRight = 4, faceUp = 5, faceDown = 6
};

/// Haptic feedback. A desktop has no haptic engine: the generators accept every call and
/// do nothing.
enum class UIImpactFeedbackStyle { light = 0, medium = 1, heavy = 2, soft = 3, rigid = 4 };
enum class UINotificationFeedbackType { success = 0, warning = 1, error = 2 };

class UIImpactFeedbackGenerator {
public:
    explicit UIImpactFeedbackGenerator(UIImpactFeedbackStyle style) : m_style(style) {}
    UIImpactFeedbackStyle style() const { return m_style; }
    void prepare() {}
    void impactOccurred() {}

private:
    UIImpactFeedbackStyle m_style;
};

class UINotificationFeedbackGenerator {
public:
    void prepare() {}
    void notificationOccurred(UINotificationFeedbackType) {}
};

} // namespace Platform
