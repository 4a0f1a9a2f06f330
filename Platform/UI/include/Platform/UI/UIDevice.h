#pragma once

#include <QString>

namespace Platform {

/// The user-interface kinds of a device.
enum class UIUserInterfaceIdiom { unspecified = -1, phone = 0, pad = 1, tv = 2, carPlay = 3, mac = 5 };

/// The current device. On this platform it is always a desktop computer, so the
/// user-interface kind is `mac`. Every member may be read from any thread.
class UIDevice {
public:
    /// The one device object of the process.
    static const UIDevice& current();

    UIUserInterfaceIdiom userInterfaceIdiom() const { return UIUserInterfaceIdiom::mac; }
    /// The host's name (the kernel's node name).
    QString name() const;

private:
    UIDevice() = default;
};

} // namespace Platform
