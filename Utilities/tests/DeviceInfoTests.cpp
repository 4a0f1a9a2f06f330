/*
 * Checks how hardware identifiers become device models, and how the shared DeviceInfo describes
 * the computer running the tests. The expected identifier is read from uname(), so that test does
 * not depend on one processor type. The low-power checks build their DeviceInfo by hand from an
 * identifier and a model, and the last tests cover screen scaling and error bridging.
 */
#include <Utilities/DeviceInfo.h>

#include <Platform/UI/UIDevice.h>
#include <Utilities/DeviceScreenResolution.h>
#include <Utilities/UnknownDeviceError.h>

#include <Platform/NSError.h>

#include <gtest/gtest.h>

#include <sys/utsname.h>

using namespace Utilities;
using C = DeviceModel::Case;

TEST(DeviceModel, IdentifiersMapExactlyToTheirModels) {
    struct Case {
        const char* identifier;
        DeviceModel expected;
    };
    // Matching is case-sensitive: "IPHONE1,1" differs from a known identifier only in case, yet
    // gives the unknown model, which carries the string as received.
    const Case cases[] = {
        {"x86_64", C::Simulator},
        {"iPhone1,1", C::iPhone},
        {"iPad1,1", C::iPad},
        {"AudioAccessory1,2", C::HomePod},
        {"iPhone10,6", C::iPhoneX},
        {"IPHONE1,1", DeviceModel::unknown("IPHONE1,1")},
        {"Pixel 9", DeviceModel::unknown("Pixel 9")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DeviceModel(QString::fromLatin1(c.identifier)), c.expected) << c.identifier;
    }
}

TEST(DeviceModel, NameIsTheMarketingNameOrTheCarriedString) {
    EXPECT_EQ(DeviceModel(C::iPad).name(), "iPad");
    EXPECT_EQ(DeviceModel(C::HomePod).name(), "HomePod");
    // An unknown model has no marketing name, so its name is the identifier it carries; a Mac
    // model likewise returns the string it was given.
    EXPECT_EQ(DeviceModel("Pixel 9").name(), "Pixel 9");
    EXPECT_EQ(DeviceModel::mac("ThinkPad X1").name(), "ThinkPad X1");
}

TEST(DeviceInfo, SharedInstanceDescribesThisComputerAsAMac) {
    const DeviceInfo& info = DeviceInfo::default_();
    struct utsname names {};
    ASSERT_EQ(uname(&names), 0);
    EXPECT_EQ(info.deviceIdentifier(), QString::fromLatin1(names.machine));
    // Only the case is compared, because a Mac model also carries a name, which differs between
    // computers.
    EXPECT_EQ(info.deviceModel().modelCase(), C::Mac);
    EXPECT_TRUE(info.isMac());
    EXPECT_TRUE(info.isMacOrIPad());
    EXPECT_FALSE(info.isLowPowerDevice());
    EXPECT_EQ(info.deviceName(), "Mac");
    EXPECT_EQ(info.devicePlatform(), "iOS");
    EXPECT_GT(info.screenScale(), 0);
    const Platform::UIDevice& device = Platform::UIDevice::current();
    EXPECT_EQ(device.userInterfaceIdiom(), Platform::UIUserInterfaceIdiom::mac);
    EXPECT_EQ(deviceIdentifier(device), info.deviceIdentifier());
    EXPECT_EQ(deviceModel(device).modelCase(), C::Mac);
}

TEST(DeviceInfo, OnlyTheOldestModelsAreLowPower) {
    // The iPad mini line marks the boundary: the 3 counts as low-power, the 4 does not. An unknown
    // model is not treated as low-power.
    EXPECT_TRUE(DeviceInfo("iPhone5,1", C::iPhone5).isLowPowerDevice());
    EXPECT_TRUE(DeviceInfo("iPad4,7", C::iPadMini3).isLowPowerDevice());
    EXPECT_FALSE(DeviceInfo("iPad5,1", C::iPadMini4).isLowPowerDevice());
    EXPECT_FALSE(DeviceInfo("x", DeviceModel::unknown("x")).isLowPowerDevice());
    EXPECT_TRUE(DeviceInfo("iPod5,1", C::iPodTouch5).isIPod());
}

TEST(DeviceScreenResolution, ScaledSizeMultipliesBothSidesByTheScale) {
    EXPECT_EQ((DeviceScreenResolution{QSizeF(320, 480), 2}.scaledSize()), QSizeF(640, 960));
    EXPECT_EQ((DeviceScreenResolution{QSizeF(320, 480), 1}.scaledSize()), QSizeF(320, 480));
}

TEST(UnknownDeviceError, BridgesWithItsModelInDomainAndUserInformation) {
    EXPECT_EQ(UnknownDeviceError("Z9").nsError(),
              Platform::NSError("UnknownDeviceError.UnknownDevice.Z9", 404, {{"hardware_model", "Z9"}}));
}
