/*
 * Turns a hardware identifier into a model case, and a model case into a display name. Both
 * directions read modelTable: casesByIdentifier() flattens its identifier lists into a hash that
 * the identifier constructor searches, and name() scans the rows themselves. A device without a
 * row, such as a Mac or an identifier that is not listed, keeps its text in m_payload, which
 * name() falls back to. Supporting a further model here therefore takes one more row and no change
 * to the functions.
 */
#include <Utilities/DeviceModel.h>

#include <QHash>

#include <initializer_list>

namespace Utilities {

namespace {

// One model with the identifiers that lead to it and the name shown for it. Rows are built as
// aggregates in a static table, so the arrays behind the identifier lists live as long as the
// table does and can be read at any time after its initialization.
struct ModelRow {
    // The key name() searches by. It should appear in one row only, because name() stops at the
    // first match and a second row's name would not be reached.
    DeviceModel::Case modelCase;
    // Variants of one model share a row: "iPhone3,1", "iPhone3,2" and "iPhone3,3" all lead to
    // iPhone4. An identifier belongs in a single row, since the hash can hold one case for it.
    // Keep the text in Latin-1, as casesByIdentifier() decodes it that way.
    std::initializer_list<const char*> identifiers;
    // Read as UTF-8 by name(), so unlike the identifiers it may hold characters outside Latin-1.
    const char* name;
};

// The maker's published hardware identifiers and marketing names.
const ModelRow modelTable[] = {
        {DeviceModel::Case::iPodTouch, {"iPod1,1"}, "iPod touch"},
        {DeviceModel::Case::iPodTouch2, {"iPod2,1"}, "iPod touch (2nd generation)"},
        {DeviceModel::Case::iPodTouch3, {"iPod3,1"}, "iPod touch (3rd generation)"},
        {DeviceModel::Case::iPodTouch4, {"iPod4,1"}, "iPod touch (4th generation)"},
        {DeviceModel::Case::iPodTouch5, {"iPod5,1"}, "iPod touch (5th generation)"},
        {DeviceModel::Case::iPodTouch6, {"iPod7,1"}, "iPod touch (6th generation)"},
        {DeviceModel::Case::iPodTouch7, {"iPod9,1"}, "iPod touch (7th generation)"},
        {DeviceModel::Case::iPhone, {"iPhone1,1"}, "iPhone"},
        {DeviceModel::Case::iPhone3G, {"iPhone1,2"}, "iPhone 3G"},
        {DeviceModel::Case::iPhone3GS, {"iPhone2,1"}, "iPhone 3GS"},
        {DeviceModel::Case::iPhone4, {"iPhone3,1", "iPhone3,2", "iPhone3,3"}, "iPhone 4"},
        {DeviceModel::Case::iPhone4S, {"iPhone4,1"}, "iPhone 4S"},
        {DeviceModel::Case::iPhone5, {"iPhone5,1", "iPhone5,2"}, "iPhone 5"},
        {DeviceModel::Case::iPhone5C, {"iPhone5,3", "iPhone5,4"}, "iPhone 5c"},
        {DeviceModel::Case::iPhone5S, {"iPhone6,1", "iPhone6,2"}, "iPhone 5s"},
        {DeviceModel::Case::iPhone6, {"iPhone7,2"}, "iPhone 6"},
        {DeviceModel::Case::iPhone6Plus, {"iPhone7,1"}, "iPhone 6 Plus"},
        {DeviceModel::Case::iPhone6s, {"iPhone8,1"}, "iPhone 6s"},
        {DeviceModel::Case::iPhone6sPlus, {"iPhone8,2"}, "iPhone 6s Plus"},
        {DeviceModel::Case::iPhone7, {"iPhone9,1", "iPhone9,3"}, "iPhone 7"},
        {DeviceModel::Case::iPhone7Plus, {"iPhone9,2", "iPhone9,4"}, "iPhone 7 Plus"},
        {DeviceModel::Case::iPhoneSE, {"iPhone8,4"}, "iPhone SE"},
        {DeviceModel::Case::iPhoneSE2ndGen, {"iPhone12,8"}, "iPhone SE (2nd generation)"},
        {DeviceModel::Case::iPhoneSE3rdGen, {"iPhone14,6"}, "iPhone SE (3rd generation)"},
        {DeviceModel::Case::iPhone8, {"iPhone10,1", "iPhone10,4"}, "iPhone 8"},
        {DeviceModel::Case::iPhone8Plus, {"iPhone10,2", "iPhone10,5"}, "iPhone 8 Plus"},
        {DeviceModel::Case::iPhoneX, {"iPhone10,3", "iPhone10,6"}, "iPhone X"},
        {DeviceModel::Case::iPhoneXR, {"iPhone11,8"}, "iPhone XR"},
        {DeviceModel::Case::iPhoneXS, {"iPhone11,2"}, "iPhone XS"},
        {DeviceModel::Case::iPhoneXSMax, {"iPhone11,4", "iPhone11,6"}, "iPhone XS Max"},
        {DeviceModel::Case::iPhone11, {"iPhone12,1"}, "iPhone 11"},
        {DeviceModel::Case::iPhone11Pro, {"iPhone12,3"}, "iPhone 11 Pro"},
        {DeviceModel::Case::iPhone11ProMax, {"iPhone12,5"}, "iPhone 11 Pro Max"},
        {DeviceModel::Case::iPhone12Mini, {"iPhone13,1"}, "iPhone 12 mini"},
        {DeviceModel::Case::iPhone12, {"iPhone13,2"}, "iPhone 12"},
        {DeviceModel::Case::iPhone12Pro, {"iPhone13,3"}, "iPhone 12 Pro"},
        {DeviceModel::Case::iPhone12ProMax, {"iPhone13,4"}, "iPhone 12 Pro Max"},
        {DeviceModel::Case::iPhone13, {"iPhone14,5"}, "iPhone 13"},
        {DeviceModel::Case::iPhone13Pro, {"iPhone14,2"}, "iPhone 13 Pro"},
        {DeviceModel::Case::iPhone13ProMax, {"iPhone14,3"}, "iPhone 13 Pro Max"},
        {DeviceModel::Case::iPhone13Mini, {"iPhone14,4"}, "iPhone 13 mini"},
        {DeviceModel::Case::iPhone14, {"iPhone14,7"}, "iPhone 14"},
        {DeviceModel::Case::iPhone14Plus, {"iPhone14,8"}, "iPhone 14 Plus"},
        {DeviceModel::Case::iPhone14Pro, {"iPhone15,2"}, "iPhone 14 Pro"},
        {DeviceModel::Case::iPhone14ProMax, {"iPhone15,3"}, "iPhone 14 Pro Max"},
        {DeviceModel::Case::iPhone15, {"iPhone15,4"}, "iPhone 15"},
        {DeviceModel::Case::iPhone15Plus, {"iPhone15,5"}, "iPhone 15 Plus"},
        {DeviceModel::Case::iPhone15Pro, {"iPhone16,1"}, "iPhone 15 Pro"},
        {DeviceModel::Case::iPhone15ProMax, {"iPhone16,2"}, "iPhone 15 Pro Max"},
        {DeviceModel::Case::iPhone16Pro, {"iPhone17,1"}, "iPhone 16 Pro"},
        {DeviceModel::Case::iPhone16ProMax, {"iPhone17,2"}, "iPhone 16 Pro Max"},
        {DeviceModel::Case::iPhone16, {"iPhone17,3"}, "iPhone 16"},
        {DeviceModel::Case::iPhone16Plus, {"iPhone17,4"}, "iPhone 16 Plus"},
        {DeviceModel::Case::iPhone16e, {"iPhone17,5"}, "iPhone 16e"},
        {DeviceModel::Case::iPhone17Pro, {"iPhone18,1"}, "iPhone 17 Pro"},
        {DeviceModel::Case::iPhone17ProMax, {"iPhone18,2"}, "iPhone 17 Pro Max"},
        {DeviceModel::Case::iPhone17, {"iPhone18,3"}, "iPhone 17"},
        {DeviceModel::Case::iPhoneAir, {"iPhone18,4"}, "iPhone Air"},
        {DeviceModel::Case::iPad, {"iPad1,1"}, "iPad"},
        {DeviceModel::Case::iPad3G, {"iPad1,2"}, "iPad 3G"},
        {DeviceModel::Case::iPad2, {"iPad2,1", "iPad2,2", "iPad2,3", "iPad2,4"}, "iPad 2"},
        {DeviceModel::Case::iPad3, {"iPad3,1", "iPad3,2", "iPad3,3"}, "iPad (3rd generation)"},
        {DeviceModel::Case::iPad4, {"iPad3,4", "iPad3,5", "iPad3,6"}, "iPad (4th generation)"},
        {DeviceModel::Case::iPadAir, {"iPad4,1", "iPad4,2", "iPad4,3"}, "iPad Air"},
        {DeviceModel::Case::iPadAir2, {"iPad5,3", "iPad5,4"}, "iPad Air 2"},
        {DeviceModel::Case::iPadAir3rdGen, {"iPad11,3", "iPad11,4"}, "iPad Air (3rd generation)"},
        {DeviceModel::Case::iPadAir4thGen, {"iPad13,1", "iPad13,2"}, "iPad Air (4th generation)"},
        {DeviceModel::Case::iPadAir5thGen, {"iPad13,16", "iPad13,17"}, "iPad Air (5th generation)"},
        {DeviceModel::Case::iPad5, {"iPad6,11", "iPad6,12"}, "iPad (5th generation)"},
        {DeviceModel::Case::iPadMini, {"iPad2,5", "iPad2,6", "iPad2,7"}, "iPad mini"},
        {DeviceModel::Case::iPadMini2, {"iPad4,4", "iPad4,5", "iPad4,6"}, "iPad mini 2"},
        {DeviceModel::Case::iPadMini3, {"iPad4,7", "iPad4,8", "iPad4,9"}, "iPad mini 3"},
        {DeviceModel::Case::iPadMini4, {"iPad5,1", "iPad5,2"}, "iPad mini 4"},
        {DeviceModel::Case::iPadMini5thGen, {"iPad11,1", "iPad11,2"}, "iPad mini (5th generation)"},
        {DeviceModel::Case::iPadMini6thGen, {"iPad14,1", "iPad14,2"}, "iPad mini (6th generation)"},
        {DeviceModel::Case::iPadMini7thGen, {"iPad16,1", "iPad16,2"}, "iPad mini (A17 Pro)"},
        {DeviceModel::Case::iPadPro9_7Inch, {"iPad6,3", "iPad6,4"}, "iPad Pro (9.7-inch)"},
        {DeviceModel::Case::iPadPro10_5Inch, {"iPad7,3", "iPad7,4"}, "iPad Pro (10.5-inch)"},
        {DeviceModel::Case::iPad6thGen, {"iPad7,5", "iPad7,6"}, "iPad (6th generation)"},
        {DeviceModel::Case::iPad7thGen, {"iPad7,11", "iPad7,12"}, "iPad (7th generation)"},
        {DeviceModel::Case::iPad9thGen, {"iPad12,1", "iPad12,2"}, "iPad (9th generation)"},
        {DeviceModel::Case::iPad10thGen, {"iPad13,18", "iPad13,19"}, "iPad (10th generation)"},
        {DeviceModel::Case::iPad11thGen, {"iPad15,7", "iPad15,8"}, "iPad (A16)"},
        {DeviceModel::Case::iPadPro11Inch, {"iPad8,1", "iPad8,2", "iPad8,3", "iPad8,4"}, "iPad Pro (11-inch)"},
        {DeviceModel::Case::iPadPro11Inch2ndGen, {"iPad8,9", "iPad8,10"}, "iPad Pro (11-inch) (2nd generation)"},
        {DeviceModel::Case::iPadPro11Inch3rdGen, {"iPad13,4", "iPad13,5", "iPad13,6", "iPad13,7"}, "iPad Pro (11-inch) (3rd generation)"},
        {DeviceModel::Case::iPadPro11Inch4thGen, {"iPad14,3", "iPad14,4"}, "iPad Pro (11-inch) (4th generation)"},
        {DeviceModel::Case::iPadPro12_9Inch, {"iPad6,7", "iPad6,8"}, "iPad Pro (12.9-inch)"},
        {DeviceModel::Case::iPadPro12_9Inch2ndGen, {"iPad7,1", "iPad7,2"}, "iPad Pro (12.9-inch) (2nd generation)"},
        {DeviceModel::Case::iPadPro12_9Inch3rdGen, {"iPad8,5", "iPad8,6", "iPad8,7", "iPad8,8"}, "iPad Pro (12.9-inch) (3rd generation)"},
        {DeviceModel::Case::iPadPro12_9Inch4thGen, {"iPad8,11", "iPad8,12"}, "iPad Pro (12.9-inch) (4th generation)"},
        {DeviceModel::Case::iPadPro12_9Inch5thGen, {"iPad13,8", "iPad13,9", "iPad13,10", "iPad13,11"}, "iPad Pro (12.9-inch) (5th generation)"},
        {DeviceModel::Case::iPadPro12_9Inch6thGen, {"iPad14,5", "iPad14,6"}, "iPad Pro (12.9-inch) (6th generation)"},
        {DeviceModel::Case::iPad10_2Inch8thGen, {"iPad11,6", "iPad11,7"}, "iPad (8th generation)"},
        {DeviceModel::Case::iPadAir6thGen, {"iPad14,8", "iPad14,9", "iPad14,10", "iPad14,11"}, "iPad Air (M2)"},
        {DeviceModel::Case::iPadAir7thGen, {"iPad15,3", "iPad15,4", "iPad15,5", "iPad15,6"}, "iPad Air (M3)"},
        {DeviceModel::Case::iPadPro11Inch5thGen, {"iPad16,3", "iPad16,4"}, "iPad Pro (11-inch) (M4)"},
        {DeviceModel::Case::iPadPro12_9Inch7thGen, {"iPad16,5", "iPad16,6"}, "iPad Pro (13-inch) (M4)"},
        {DeviceModel::Case::AppleTV, {"AppleTV5,3"}, "Apple TV"},
        {DeviceModel::Case::AppleTV4K, {"AppleTV6,2", "AppleTV11,1", "AppleTV14,1"}, "Apple TV 4K"},
        {DeviceModel::Case::HomePod, {"AudioAccessory1,1", "AudioAccessory1,2"}, "HomePod"},
        {DeviceModel::Case::Simulator, {"i386", "x86_64", "arm64"}, "Simulator"},
};

// The reverse index of modelTable, from identifier to case. It has one entry per identifier, not
// per row, so the row for iPad2 adds four entries with the same value. Callers get a reference to
// the shared table and must not expect it to change.
const QHash<QString, DeviceModel::Case>& casesByIdentifier() {
    // Built on the first call and kept until the program ends. The language runs this
    // initialization once even when several threads arrive together, and later calls only read the
    // finished hash.
    static const QHash<QString, DeviceModel::Case> table = [] {
        QHash<QString, DeviceModel::Case> byIdentifier;
        for (const ModelRow& row : modelTable) {
            for (const char* identifier : row.identifiers) {
                // insert() replaces the value of a key that is already there, so an identifier
                // listed in two rows would silently end up with the case of the later row.
                byIdentifier.insert(QString::fromLatin1(identifier), row.modelCase);
            }
        }
        return byIdentifier;
    }();
    return table;
}

} // namespace

// Looks the identifier up as an exact, case-sensitive match: "iPhone3,2" gives iPhone4, while
// "iphone3,2" or "iPhone3" gives unknown. The case starts as unknown, so the miss branch has only
// the text to store.
DeviceModel::DeviceModel(const QString& identifier) : m_case(Case::unknown) {
    const auto& table = casesByIdentifier();
    // One search serves both the test and the read below. Using constFind() instead of operator[]
    // also makes a miss distinguishable from a stored case.
    if (const auto it = table.constFind(identifier); it != table.constEnd()) {
        // The payload stays unset for a listed model, so the original identifier cannot be
        // recovered from the object. With "iPhone3,1" and "iPhone3,3" the result is the same.
        m_case = *it;
    } else {
        // Keeps the text of an unlisted identifier so that name() still has something to show:
        // "iPhone99,1" is reported as "iPhone99,1".
        m_payload = identifier;
    }
}

// For cases that have a row in modelTable. Mac and unknown have none, and built this way they
// carry no text for name() to return; mac() and unknown() are the ways to supply it.
DeviceModel::DeviceModel(Case modelCase) : m_case(modelCase) {}

// Pairs a case with its text without checking either against the table. For a case that has a row
// the payload has no influence on name(), because the row is found first.
DeviceModel::DeviceModel(Case modelCase, QString payload)
    : m_case(modelCase), m_payload(std::move(payload)) {}

// Mac has no row in modelTable, so the hardware model given here is exactly what name() returns
// later. An empty text gives an empty name.
DeviceModel DeviceModel::mac(QString hardwareModel) {
    return DeviceModel(Case::Mac, std::move(hardwareModel));
}

// Skips the table on purpose of the call: unknown("iPhone3,1") stays unknown and is named
// "iPhone3,1", whereas constructing from the same identifier gives iPhone4 and "iPhone 4".
DeviceModel DeviceModel::unknown(QString identifier) {
    return DeviceModel(Case::unknown, std::move(identifier));
}

// Scans the rows in table order for the case. The cost grows with the table and a new string is
// made per call, so a caller that needs the name often may want to keep it.
QString DeviceModel::name() const {
    for (const ModelRow& row : modelTable) {
        if (row.modelCase == m_case) {
            return QString::fromUtf8(row.name);
        }
    }
    // Reached when no row has this case, which holds for Mac and unknown. A case added to the
    // enumeration without a row would also end here and show its payload, not a marketing name.
    return m_payload;
}

} // namespace Utilities
