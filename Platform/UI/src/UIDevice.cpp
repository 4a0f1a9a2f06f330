#include <Platform/UI/UIDevice.h>

#include <sys/utsname.h>

namespace Platform {

const UIDevice& UIDevice::current() {
    static const UIDevice device;
    return device;
}

QString UIDevice::name() const {
    utsname info{};
    if (uname(&info) != 0) {
        return {};
    }
    return QString::fromLocal8Bit(info.nodename);
}

} // namespace Platform
