/*
 * Answers device queries through one shared instance: the host name from uname, empty if that call
 * fails, and a process-wide interface idiom, held atomically and set to mac until changed.
 */
#include <Platform/UI/UIDevice.h>

#include <sys/utsname.h>

#include <atomic>

namespace Platform {

const UIDevice& UIDevice::current() {
    static const UIDevice device;
    return device;
}

namespace {
std::atomic<UIUserInterfaceIdiom> idiom{UIUserInterfaceIdiom::mac};
}

UIUserInterfaceIdiom UIDevice::userInterfaceIdiom() const {
    return idiom.load();
}

UIUserInterfaceIdiom UIDevice::setUserInterfaceIdiom(UIUserInterfaceIdiom value) {
    // Returns the previous idiom, so a caller can put it back later.
    return idiom.exchange(value);
}

QString UIDevice::name() const {
    utsname info{};
    if (uname(&info) != 0) {
        return {};
    }
    return QString::fromLocal8Bit(info.nodename);
}

} // namespace Platform
