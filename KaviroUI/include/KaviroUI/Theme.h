#pragma once

#include <KaviroUI/Palette.h>

#include <Fundrel/Coding.h>

#include <QList>
#include <QString>

#include <array>
#include <optional>

// A theme: a named set of colour roles that screens are painted with. A plain immutable
// value; copies are independent; any thread.
namespace KaviroUI {

/// The seventeen colour roles of a theme, in the order of its fields.
enum class ColorRole {
    backgroundColor,
    mainColor,
    secondaryColor,
    tintColor,
    accentColor,
    destructiveColor,
    warningColor,
    activeColor,
    successColor,
    folderColor,
    miscColor,
    staticTableBackground,
    staticCellBackground,
    selectedStaticCellBackground,
    emptyCellBackgroundColor,
    separatorColor,
    sidebarBackgroundColor,
};

inline constexpr int colorRoleCount = 17;

/// Every role, in field order.
const std::array<ColorRole, colorRoleCount>& allColorRoles();
/// The role's name, which is also its key in the JSON form ("backgroundColor", ...).
QString colorRoleName(ColorRole role);

class Theme {
public:
    /// What the constructor takes. The ten colours without `std::optional` are required;
    /// an optional left empty (and `isLight`) is derived from the others:
    ///  1. isLight: the background's grey level is above 0.5;
    ///  2. staticTableBackground: the background's brightness -0.05 (light) or +0.05 (dark);
    ///  3. staticCellBackground: the background;
    ///  4. selectedStaticCellBackground: the tint at alpha 0.1;
    ///  5. emptyCellBackgroundColor: the secondary colour at alpha 0.1;
    ///  6. separatorColor: the secondary colour at alpha 0.3;
    ///  7. miscColor: `grey2` (light) or white (dark);
    ///  8. sidebarBackgroundColor: the static table background (light) or `appDark` (dark).
    /// Later steps use the isLight given or derived in step 1.
    struct Arguments {
        QString id{};
        qint64 version = 0;
        QString name{};
        std::optional<bool> isLight{};
        Color backgroundColor{};
        Color mainColor{};
        Color secondaryColor{};
        Color tintColor{};
        Color accentColor{};
        Color destructiveColor{};
        Color warningColor{};
        Color activeColor{};
        Color successColor{};
        Color folderColor{};
        std::optional<Color> miscColor{};
        std::optional<Color> staticTableBackground{};
        std::optional<Color> staticCellBackground{};
        std::optional<Color> selectedStaticCellBackground{};
        std::optional<Color> emptyCellBackgroundColor{};
        std::optional<Color> separatorColor{};
        std::optional<Color> sidebarBackgroundColor{};
    };

    /// Cannot fail.
    explicit Theme(const Arguments& arguments);

    const QString& id() const { return m_id; }
    qint64 version() const { return m_version; }
    const QString& name() const { return m_name; }
    bool isLight() const { return m_isLight; }

    /// The colour of a role.
    const Color& color(ColorRole role) const { return m_colors[std::size_t(role)]; }

    const Color& backgroundColor() const { return color(ColorRole::backgroundColor); }
    const Color& mainColor() const { return color(ColorRole::mainColor); }
    const Color& secondaryColor() const { return color(ColorRole::secondaryColor); }
    const Color& tintColor() const { return color(ColorRole::tintColor); }
    const Color& accentColor() const { return color(ColorRole::accentColor); }
    const Color& destructiveColor() const { return color(ColorRole::destructiveColor); }
    const Color& warningColor() const { return color(ColorRole::warningColor); }
    const Color& activeColor() const { return color(ColorRole::activeColor); }
    const Color& successColor() const { return color(ColorRole::successColor); }
    const Color& folderColor() const { return color(ColorRole::folderColor); }
    const Color& miscColor() const { return color(ColorRole::miscColor); }
    const Color& staticTableBackground() const { return color(ColorRole::staticTableBackground); }
    const Color& staticCellBackground() const { return color(ColorRole::staticCellBackground); }
    const Color& selectedStaticCellBackground() const { return color(ColorRole::selectedStaticCellBackground); }
    const Color& emptyCellBackgroundColor() const { return color(ColorRole::emptyCellBackgroundColor); }
    const Color& separatorColor() const { return color(ColorRole::separatorColor); }
    const Color& sidebarBackgroundColor() const { return color(ColorRole::sidebarBackgroundColor); }

    /// The JSON form: one object with the 21 keys "id", "version", "name", "isLight" and
    /// the seventeen roles, each colour as "#rrggbb" (components times 255 cut toward zero,
    /// alpha dropped). Throws only the encoder's errors.
    void encode(Fundrel::Encoder& encoder) const;
    /// Reads the JSON form as it stands, deriving nothing: every key is required. Throws
    /// `Fundrel::DecodingError` for a missing key, a value of the wrong type, or a colour
    /// text without a hexadecimal number (dataCorrupted at that key). Colours read opaque.
    static Theme decode(const Fundrel::Decoder& decoder);
    static QString codingTypeName() { return QStringLiteral("Theme"); }

    // The built-in themes, each made once on first use (BuiltInThemes.cpp).
    static const Theme& light();
    static const Theme& dark();
    static const Theme& pastelBlue();
    static const Theme& pastelMonochrome();
    static const Theme& midnight();
    static const Theme& hacker();
    static const Theme& cobalt();
    static const Theme& ayu();
    static const Theme& frostedGlass();
    static const Theme& cottonCandy();
    static const Theme& noir();
    static const Theme& crimsonNight();
    static const Theme& gotham();
    static const Theme& sakura();
    static const Theme& arcade();
    static const Theme& webslinger();
    static const Theme& celeste();
    static const Theme& ember();
    static const Theme& citrus();
    static const Theme& orchid();

    /// The twenty built-in themes in their fixed order (a new list of copies each call).
    static QList<Theme> builtInThemes();
    /// The built-in themes of version 3 (Light to Ayu) and of version 4 (Frosted Glass to
    /// Orchid), in built-in order, computed anew on each call.
    static QList<Theme> kaviro3Themes();
    static QList<Theme> kaviro4Themes();
    /// True when a built-in theme has this id (exact comparison).
    static bool isBuiltInID(const QString& id);

private:
    Theme() = default;

    QString m_id;
    qint64 m_version = 0;
    QString m_name;
    bool m_isLight = false;
    std::array<Color, colorRoleCount> m_colors{};
};

} // namespace KaviroUI
