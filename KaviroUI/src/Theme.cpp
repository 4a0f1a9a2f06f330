/*
 * Builds a theme's full table of colours and turns it to and from keyed data. A theme made from
 * arguments fills in the colours that were left out, working from the background, tint and
 * secondary colours. Encoding writes the finished table, derived colours included, so decoding
 * reads every value back and derives nothing. The role's number is the index into the table, and
 * the role's name is its key in the encoded form.
 */
#include <KaviroUI/Theme.h>

namespace KaviroUI {

namespace {

// Keys of the fields that are not colours; the colour keys come from colorRoleName().
const QString idKey = QStringLiteral("id");
const QString versionKey = QStringLiteral("version");
const QString nameKey = QStringLiteral("name");
const QString isLightKey = QStringLiteral("isLight");

// The roles in the order of the JSON form, where miscColor follows activeColor.
constexpr std::array<ColorRole, colorRoleCount> jsonRoleOrder{
    ColorRole::backgroundColor,
    ColorRole::mainColor,
    ColorRole::secondaryColor,
    ColorRole::tintColor,
    ColorRole::accentColor,
    ColorRole::destructiveColor,
    ColorRole::warningColor,
    ColorRole::activeColor,
    ColorRole::miscColor,
    ColorRole::successColor,
    ColorRole::folderColor,
    ColorRole::staticTableBackground,
    ColorRole::staticCellBackground,
    ColorRole::selectedStaticCellBackground,
    ColorRole::emptyCellBackgroundColor,
    ColorRole::separatorColor,
    ColorRole::sidebarBackgroundColor,
};

} // namespace

const std::array<ColorRole, colorRoleCount>& allColorRoles()
{
    // This order differs from jsonRoleOrder in one place: miscColor comes after folderColor here.
    // A new role has to be added to both lists, because a slot left unfilled would silently hold
    // the role numbered 0.
    static constexpr std::array<ColorRole, colorRoleCount> roles{
        ColorRole::backgroundColor,
        ColorRole::mainColor,
        ColorRole::secondaryColor,
        ColorRole::tintColor,
        ColorRole::accentColor,
        ColorRole::destructiveColor,
        ColorRole::warningColor,
        ColorRole::activeColor,
        ColorRole::successColor,
        ColorRole::folderColor,
        ColorRole::miscColor,
        ColorRole::staticTableBackground,
        ColorRole::staticCellBackground,
        ColorRole::selectedStaticCellBackground,
        ColorRole::emptyCellBackgroundColor,
        ColorRole::separatorColor,
        ColorRole::sidebarBackgroundColor,
    };
    return roles;
}

// These names are also the keys in saved theme documents, so changing one makes documents written
// earlier fail to decode.
QString colorRoleName(ColorRole role)
{
    switch (role) {
    case ColorRole::backgroundColor: return QStringLiteral("backgroundColor");
    case ColorRole::mainColor: return QStringLiteral("mainColor");
    case ColorRole::secondaryColor: return QStringLiteral("secondaryColor");
    case ColorRole::tintColor: return QStringLiteral("tintColor");
    case ColorRole::accentColor: return QStringLiteral("accentColor");
    case ColorRole::destructiveColor: return QStringLiteral("destructiveColor");
    case ColorRole::warningColor: return QStringLiteral("warningColor");
    case ColorRole::activeColor: return QStringLiteral("activeColor");
    case ColorRole::successColor: return QStringLiteral("successColor");
    case ColorRole::folderColor: return QStringLiteral("folderColor");
    case ColorRole::miscColor: return QStringLiteral("miscColor");
    case ColorRole::staticTableBackground: return QStringLiteral("staticTableBackground");
    case ColorRole::staticCellBackground: return QStringLiteral("staticCellBackground");
    case ColorRole::selectedStaticCellBackground: return QStringLiteral("selectedStaticCellBackground");
    case ColorRole::emptyCellBackgroundColor: return QStringLiteral("emptyCellBackgroundColor");
    case ColorRole::separatorColor: return QStringLiteral("separatorColor");
    case ColorRole::sidebarBackgroundColor: return QStringLiteral("sidebarBackgroundColor");
    }
    // Reached only by a value outside the listed roles. The switch has no default branch, which
    // lets compilers warn when a new role has no name.
    return {};
}

// The light flag is settled first and the static table colour second, because several of the
// fallbacks further down depend on them.
Theme::Theme(const Arguments& a)
    : m_id(a.id), m_version(a.version), m_name(a.name)
{
    // An explicit flag wins; otherwise the brightness of the background decides.
    const bool light = a.isLight.value_or(Fundrel::isLight(a.backgroundColor));
    m_isLight = light;
    // A light theme shifts the background by -0.05 and a dark one by +0.05, so by default tables
    // stand apart from it in either case. The flag sets the direction, even where it disagrees
    // with the background's measured brightness.
    const Color staticTable =
        a.staticTableBackground.value_or(Fundrel::adjustBrightness(a.backgroundColor, light ? -0.05 : 0.05));

    // Optional roles fall back on colours already known: a selected cell is the tint at alpha 0.1,
    // an empty cell the secondary colour at 0.1 and a separator the same colour at 0.3. In a light
    // theme the sidebar takes over the static table colour, including one the caller gave
    // explicitly.
    auto set = [this](ColorRole role, const Color& color) { m_colors[std::size_t(role)] = color; };
    set(ColorRole::backgroundColor, a.backgroundColor);
    set(ColorRole::mainColor, a.mainColor);
    set(ColorRole::secondaryColor, a.secondaryColor);
    set(ColorRole::tintColor, a.tintColor);
    set(ColorRole::accentColor, a.accentColor);
    set(ColorRole::destructiveColor, a.destructiveColor);
    set(ColorRole::warningColor, a.warningColor);
    set(ColorRole::activeColor, a.activeColor);
    set(ColorRole::successColor, a.successColor);
    set(ColorRole::folderColor, a.folderColor);
    set(ColorRole::staticTableBackground, staticTable);
    set(ColorRole::staticCellBackground, a.staticCellBackground.value_or(a.backgroundColor));
    set(ColorRole::selectedStaticCellBackground,
        a.selectedStaticCellBackground.value_or(withAlpha(a.tintColor, 0.1)));
    set(ColorRole::emptyCellBackgroundColor, a.emptyCellBackgroundColor.value_or(withAlpha(a.secondaryColor, 0.1)));
    set(ColorRole::separatorColor, a.separatorColor.value_or(withAlpha(a.secondaryColor, 0.3)));
    set(ColorRole::miscColor, a.miscColor.value_or(light ? Palette::grey2() : Palette::white()));
    set(ColorRole::sidebarBackgroundColor, a.sidebarBackgroundColor.value_or(light ? staticTable : Palette::appDark()));
}

void Theme::encode(Fundrel::Encoder& encoder) const
{
    Fundrel::KeyedEncodingContainer container = encoder.container();
    container.encode(m_id, idKey);
    container.encode(m_version, versionKey);
    container.encode(m_name, nameKey);
    container.encode(m_isLight, isLightKey);
    // The list fixes the order in which colours are written, which keeps the text of saved
    // documents stable. A role absent from it would be missing from the output.
    for (ColorRole role : jsonRoleOrder)
        container.encode(Fundrel::hexString(color(role)), colorRoleName(role));
}

// Every field is required, unlike the constructor's optional arguments. Values are looked up by
// key, so their order in the input does not matter.
Theme Theme::decode(const Fundrel::Decoder& decoder)
{
    const Fundrel::KeyedDecodingContainer container = decoder.container();
    Theme theme;
    theme.m_id = container.decode<QString>(idKey);
    theme.m_version = container.decode<qint64>(versionKey);
    theme.m_name = container.decode<QString>(nameKey);
    theme.m_isLight = container.decode<bool>(isLightKey);
    for (ColorRole role : jsonRoleOrder) {
        const QString key = colorRoleName(role);
        const std::optional<Color> color = Fundrel::colorFromHex(container.decode<QString>(key));
        // Text that is present but is no colour is reported as corrupt data under its own key, so
        // the error points at the entry that failed.
        if (!color)
            throw container.decoder(key).dataCorrupted(QStringLiteral("The colour text holds no hexadecimal number."));
        theme.m_colors[std::size_t(role)] = *color;
    }
    return theme;
}

} // namespace KaviroUI
