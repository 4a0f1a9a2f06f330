#pragma once

#include <Utilities/DeviceModel.h>

#include <QSizeF>
#include <QString>

namespace Utilities {

/// Facts about the device the program runs on.
///
/// On this platform the device is a desktop computer, which the program treats as a Mac:
/// `deviceIdentifier` is the kernel's machine name (`uname`, e.g. "x86_64") and
/// `deviceModel` is `Mac` carrying the hardware's product name (DMI "product_name",
/// empty when the firmware does not say). Every member may be read from any thread, but
/// the screen facts are read through the GUI application and are 0 (scale 1) without one.
class DeviceInfo {
public:
    /// The shared instance, made on first use (thread-safe) and kept for the process.
    static const DeviceInfo& default_();

    /// Made from the two stored facts (tests).
    DeviceInfo(QString deviceIdentifier, DeviceModel deviceModel);

    const QString& deviceIdentifier() const { return m_deviceIdentifier; }
    const DeviceModel& deviceModel() const { return m_deviceModel; }

    /// Always "iOS", the platform name the program reports.
    QString devicePlatform() const { return QStringLiteral("iOS"); }
    /// The platform's system version ("18.0").
    QString systemVersion() const;
    /// "Mac": the user-interface kind here is always Mac.
    QString deviceName() const;

    bool isMac() const { return true; }
    bool isMacOrIPad() const { return isMac() || isIPad(); }
    bool isIPad() const { return false; }
    bool isIPhone() const { return false; }
    bool isAppleTV() const { return false; }
    bool isIPod() const { return m_deviceIdentifier.startsWith(QStringLiteral("iPod")); }
    bool isSimulator() const { return false; }

    /// The primary screen's size in points, and its scale.
    QSizeF screenSize() const;
    double screenScale() const;

    /// True for the oldest phones, pods and pads of the model table; false otherwise.
    bool isLowPowerDevice() const;

private:
    QString m_deviceIdentifier;
    DeviceModel m_deviceModel;
};

} // namespace Utilities

namespace Platform {
class UIDevice;
}

namespace Utilities {

/// The device object's identifier and model: those of `DeviceInfo::default_()`.
QString deviceIdentifier(const Platform::UIDevice& device);
DeviceModel deviceModel(const Platform::UIDevice& device);

} // namespace Utilities
