/*
 * Forwards both questions to the default DeviceInfo; the device argument does not influence the
 * answer.
 */
#include <Utilities/DeviceInfo.h>

#include <Platform/UI/UIDevice.h>

namespace Utilities {

QString deviceIdentifier(const Platform::UIDevice&) {
    return DeviceInfo::default_().deviceIdentifier();
}

DeviceModel deviceModel(const Platform::UIDevice&) {
    return DeviceInfo::default_().deviceModel();
}

} // namespace Utilities
