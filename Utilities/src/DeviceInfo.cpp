/*
 * Describes the device the program runs on. The machine name and hardware model are read from the
 * system once and kept in a shared object, while the screen size and scale are asked of Qt on each
 * call and have fallbacks for running without a screen.
 */
#include <Utilities/DeviceInfo.h>

#include <Platform/SystemVersion.h>

#include <QFile>
#include <QGuiApplication>
#include <QScreen>

#include <sys/utsname.h>

namespace Utilities {

namespace {

// The machine name byte by byte; zero bytes are skipped, not taken as the end.
QString machineName() {
    struct utsname names {};
    // A failed call gives an empty identifier rather than an error.
    if (uname(&names) != 0) {
        return {};
    }
    QString machine;
    for (const char byte : names.machine) {
        if (byte != 0) {
            machine += QLatin1Char(byte);
        }
    }
    return machine;
}

QString hardwareModel() {
    QFile file(QStringLiteral("/sys/class/dmi/id/product_name"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = file.readAll();
    return QString::fromUtf8(bytes.left(bytes.indexOf('\0'))).trimmed();
}

const QScreen* primaryScreen() {
    // Screens belong to the GUI application; without one there is no screen to ask.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        return nullptr;
    }
    return QGuiApplication::primaryScreen();
}

} // namespace

const DeviceInfo& DeviceInfo::default_() {
    // Initialised on the first call, thread-safely; later calls read neither source again.
    static const DeviceInfo shared(machineName(), DeviceModel::mac(hardwareModel()));
    return shared;
}

DeviceInfo::DeviceInfo(QString deviceIdentifier, DeviceModel deviceModel)
    : m_deviceIdentifier(std::move(deviceIdentifier)), m_deviceModel(std::move(deviceModel)) {}

QString DeviceInfo::systemVersion() const {
    return Platform::SystemVersion::current().toString();
}

QString DeviceInfo::deviceName() const {
    return QStringLiteral("Mac");
}

QSizeF DeviceInfo::screenSize() const {
    const QScreen* screen = primaryScreen();
    // Qt gives device-independent pixels: 1280 by 800 at a scale of 2.0 is 2560 by 1600 physical
    // pixels.
    return screen ? QSizeF(screen->size()) : QSizeF(0, 0);
}

double DeviceInfo::screenScale() const {
    const QScreen* screen = primaryScreen();
    // A scale of 1.0 keeps multiplication and division by it harmless when no screen exists.
    return screen ? screen->devicePixelRatio() : 1.0;
}

bool DeviceInfo::isLowPowerDevice() const {
    using C = DeviceModel::Case;
    // Only the models listed here count as low power; a case added to DeviceModel falls to the
    // default and answers false until it is listed.
    switch (m_deviceModel.modelCase()) {
    case C::iPodTouch: case C::iPodTouch2: case C::iPodTouch3: case C::iPodTouch4:
    case C::iPodTouch5: case C::iPhone: case C::iPhone3G: case C::iPhone3GS: case C::iPhone4:
    case C::iPhone4S: case C::iPhone5: case C::iPhone5C: case C::iPhone5S: case C::iPad:
    case C::iPad3G: case C::iPad2: case C::iPad3: case C::iPad4: case C::iPadAir:
    case C::iPadAir2: case C::iPad5: case C::iPadMini: case C::iPadMini2: case C::iPadMini3:
        return true;
    default:
        return false;
    }
}

} // namespace Utilities
