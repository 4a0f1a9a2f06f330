#pragma once

#include <QString>

namespace Utilities {

/// A device model the program knows, built from a hardware identifier ("iPhone1,1"), or
/// `Mac` carrying the machine's hardware model, or `unknown` carrying an identifier that
/// is not in the table. An immutable value.
class DeviceModel {
public:
    enum class Case {
        iPodTouch,
        iPodTouch2,
        iPodTouch3,
        iPodTouch4,
        iPodTouch5,
        iPodTouch6,
        iPodTouch7,
        iPhone,
        iPhone3G,
        iPhone3GS,
        iPhone4,
        iPhone4S,
        iPhone5,
        iPhone5C,
        iPhone5S,
        iPhone6,
        iPhone6Plus,
        iPhone6s,
        iPhone6sPlus,
        iPhone7,
        iPhone7Plus,
        iPhoneSE,
        iPhoneSE2ndGen,
        iPhoneSE3rdGen,
        iPhone8,
        iPhone8Plus,
        iPhoneX,
        iPhoneXR,
        iPhoneXS,
        iPhoneXSMax,
        iPhone11,
        iPhone11Pro,
        iPhone11ProMax,
        iPhone12Mini,
        iPhone12,
        iPhone12Pro,
        iPhone12ProMax,
        iPhone13,
        iPhone13Pro,
        iPhone13ProMax,
        iPhone13Mini,
        iPhone14,
        iPhone14Plus,
        iPhone14Pro,
        iPhone14ProMax,
        iPhone15,
        iPhone15Plus,
        iPhone15Pro,
        iPhone15ProMax,
        iPhone16Pro,
        iPhone16ProMax,
        iPhone16,
        iPhone16Plus,
        iPhone16e,
        iPhone17Pro,
        iPhone17ProMax,
        iPhone17,
        iPhoneAir,
        iPad,
        iPad3G,
        iPad2,
        iPad3,
        iPad4,
        iPadAir,
        iPadAir2,
        iPadAir3rdGen,
        iPadAir4thGen,
        iPadAir5thGen,
        iPad5,
        iPadMini,
        iPadMini2,
        iPadMini3,
        iPadMini4,
        iPadMini5thGen,
        iPadMini6thGen,
        iPadMini7thGen,
        iPadPro9_7Inch,
        iPadPro10_5Inch,
        iPad6thGen,
        iPad7thGen,
        iPad9thGen,
        iPad10thGen,
        iPad11thGen,
        iPadPro11Inch,
        iPadPro11Inch2ndGen,
        iPadPro11Inch3rdGen,
        iPadPro11Inch4thGen,
        iPadPro12_9Inch,
        iPadPro12_9Inch2ndGen,
        iPadPro12_9Inch3rdGen,
        iPadPro12_9Inch4thGen,
        iPadPro12_9Inch5thGen,
        iPadPro12_9Inch6thGen,
        iPad10_2Inch8thGen,
        iPadAir6thGen,
        iPadAir7thGen,
        iPadPro11Inch5thGen,
        iPadPro12_9Inch7thGen,
        AppleTV,
        AppleTV4K,
        HomePod,
        Simulator,
        Mac,
        unknown,
    };

    /// The case whose identifiers include `identifier` (exact, case-sensitive), else
    /// `unknown` carrying it. Never `Mac`.
    explicit DeviceModel(const QString& identifier);
    /// A case without payload.
    DeviceModel(Case modelCase);

    static DeviceModel mac(QString hardwareModel);
    static DeviceModel unknown(QString identifier);

    Case modelCase() const { return m_case; }
    /// The string of `Mac` and `unknown`; empty for the other cases.
    const QString& payload() const { return m_payload; }

    /// The marketing name of the model; for `Mac` and `unknown` the carried string.
    QString name() const;

    bool operator==(const DeviceModel&) const = default;

private:
    DeviceModel(Case modelCase, QString payload);

    Case m_case;
    QString m_payload;
};

} // namespace Utilities
