/*
 * Defines the built-in themes as constant colour tables and answers questions about them as a
 * group. Each accessor holds one theme and returns a reference to it; builtInThemes copies them
 * into one list, and the version lists and isBuiltInID are searches over that list. A theme
 * therefore counts as built-in only once it is listed there. The version sorts a theme into one of
 * two groups, while the id is what gets stored as the user's selection, so an id must not change
 * once it has been in use.
 */
#include <KaviroUI/Theme.h>

// The twenty themes that always exist. None passes isLight: each derives it from its
// background. Each is built once, on first use (function-local statics are safe under
// concurrent first use), and lives for the life of the process.
namespace KaviroUI {

// The light slot falls back to this theme when its stored id names none, and a reset in the light
// appearance chooses it.
const Theme& Theme::light()
{
    // C++ requires named initialisers in the order in which Arguments declares its fields, so a
    // new colour goes at its declared place. A field left out, such as sidebarBackgroundColor
    // here, takes the default that Arguments gives it.
    static const Theme theme(Arguments{
        .id = QStringLiteral("kaviro_Light"),
        .version = 3,
        .name = QStringLiteral("Light"),
        .backgroundColor = Palette::white(),
        .mainColor = Palette::black(),
        .secondaryColor = Palette::appLightGrey(),
        .tintColor = Palette::blue1(),
        .accentColor = Palette::pink1(),
        .destructiveColor = Palette::red1(),
        .warningColor = Palette::orange1(),
        .activeColor = Palette::blue1(),
        .successColor = Palette::green3(),
        .folderColor = Palette::blue9(),
        .staticTableBackground = Palette::appTableBackground(),
        .staticCellBackground = Palette::white(),
        .selectedStaticCellBackground = withAlpha(Palette::blue1(), 0.1),
        .emptyCellBackgroundColor = Palette::grey5(),
        .separatorColor = withAlpha(Palette::appLightGrey(), 0.6),
    });
    return theme;
}

// Plays the same fallback and reset role for the dark slot. Its folder colour and separator are
// the same palette entries as in Light, so changing blue9 or appLightGrey alters both themes.
const Theme& Theme::dark()
{
    // The main colour is appTableBackground, which Light uses behind its tables; adjusting that
    // entry for Light also changes the main colour here. The selected cell is a solid darkGrey,
    // not a thin layer of the tint.
    static const Theme theme(Arguments{
        .id = QStringLiteral("kaviro_Dark"),
        .version = 3,
        .name = QStringLiteral("Dark"),
        .backgroundColor = Palette::black(),
        .mainColor = Palette::appTableBackground(),
        .secondaryColor = Palette::appLightDark(),
        .tintColor = Palette::blue2(),
        .accentColor = Palette::pink2(),
        .destructiveColor = Palette::red2(),
        .warningColor = Palette::orange2(),
        .activeColor = Palette::blue2(),
        .successColor = Palette::green1(),
        .folderColor = Palette::blue9(),
        .staticTableBackground = Palette::black(),
        .staticCellBackground = Palette::appDark(),
        .selectedStaticCellBackground = Palette::darkGrey(),
        .emptyCellBackgroundColor = Palette::appLightDark(),
        .separatorColor = withAlpha(Palette::appLightGrey(), 0.6),
    });
    return theme;
}

// The id and name say only Pastel; the accessor's longer name appears in neither, so look the
// theme up as kaviro_Pastel.
const Theme& Theme::pastelBlue()
{
    // The separator is built from the accent, pink4, while the selected cell is built from the
    // tint, blue7. Changing either of those colours means changing the matching withAlpha line
    // too, because nothing links them.
    static const Theme theme(Arguments{
        .id = QStringLiteral("kaviro_Pastel"),
        .version = 3,
        .name = QStringLiteral("Pastel"),
        .backgroundColor = Palette::blue4(),
        .mainColor = Palette::blue5(),
        .secondaryColor = Palette::blue6(),
        .tintColor = Palette::blue7(),
        .accentColor = Palette::pink4(),
        .destructiveColor = Palette::red4(),
        .warningColor = Palette::orange2(),
        .activeColor = Palette::green1(),
        .successColor = Palette::green3(),
        .folderColor = Palette::blue8(),
        .staticTableBackground = Palette::whiteBlue2(),
        .staticCellBackground = Palette::blue4(),
        .selectedStaticCellBackground = withAlpha(Palette::blue7(), 0.1),
        .emptyCellBackgroundColor = Palette::blue8(),
        .separatorColor = withAlpha(Palette::pink4(), 0.6),
    });
    return theme;
}

// A grey variant of pastelBlue. From tint to folder colour, and in the selected cell, the two
// themes agree; background, main, secondary, table, cell, empty cell and separator differ. A
// change to the shared accents has to be made in both places to keep them a pair.
const Theme& Theme::pastelMonochrome()
{
    static const Theme theme(Arguments{
        .id = QStringLiteral("kaviro_PastelMono"),
        .version = 3,
        .name = QStringLiteral("Pastel Mono"),
        .backgroundColor = Palette::grey1(),
        .mainColor = Palette::grey2(),
        .secondaryColor = Palette::grey3(),
        .tintColor = Palette::blue7(),
        .accentColor = Palette::pink4(),
        .destructiveColor = Palette::red4(),
        .warningColor = Palette::orange2(),
        .activeColor = Palette::green1(),
        .successColor = Palette::green3(),
        .folderColor = Palette::blue8(),
        .staticTableBackground = Palette::grey4(),
        .staticCellBackground = Palette::grey5(),
        .selectedStaticCellBackground = withAlpha(Palette::blue7(), 0.1),
        .emptyCellBackgroundColor = Palette::grey4(),
        .separatorColor = withAlpha(Palette::grey3(), 0.6),
    });
    return theme;
}

// Two surface shades carry this theme: midnight for the background and tables, midnight2 for
// filled and empty cells. The separator is the secondary colour, midnight3, at 0.6 alpha.
const Theme& Theme::midnight()
{
    // Because isLight follows from the background, replacing the background with a pale colour
    // could also change how the theme is classed, without any other line being touched.
    static const Theme theme(Arguments{
        .id = QStringLiteral("kaviro_Midnight"),
        .version = 3,
        .name = QStringLiteral("Midnight"),
        .backgroundColor = Palette::midnight(),
        .mainColor = Palette::whiteBlue(),
        .secondaryColor = Palette::midnight3(),
        .tintColor = Palette::blue3(),
        .accentColor = Palette::pink3(),
        .destructiveColor = Palette::red3(),
        .warningColor = Palette::orange2(),
        .activeColor = Palette::blue3(),
        .successColor = Palette::green1(),
        .folderColor = Palette::blue2(),
        .staticTableBackground = Palette::midnight(),
        .staticCellBackground = Palette::midnight2(),
        .selectedStaticCellBackground = Palette::darkGrey(),
        .emptyCellBackgroundColor = Palette::midnight2(),
        .separatorColor = withAlpha(Palette::midnight3(), 0.6),
    });
    return theme;
}

// One green, green2, serves as main, secondary, active and success colour and, at 0.6 alpha, as
// separator. Success and active states therefore cannot be told apart by colour alone.
const Theme& Theme::hacker()
{
    // Background, table, cell and empty cell are the same entries as in Dark. The selected cell is
    // a layer of appTableBackground at 0.1 alpha and so does not follow the violet tint.
    static const Theme theme(Arguments{
        .id = QStringLiteral("kaviro_Hacker"),
        .version = 3,
        .name = QStringLiteral("Hacker"),
        .backgroundColor = Palette::black(),
        .mainColor = Palette::green2(),
        .secondaryColor = Palette::green2(),
        .tintColor = Palette::violet(),
        .accentColor = Palette::violet(),
        .destructiveColor = Palette::red1(),
        .warningColor = Palette::orange1(),
        .activeColor = Palette::green2(),
        .successColor = Palette::green2(),
        .folderColor = Palette::green4(),
        .staticTableBackground = Palette::black(),
        .staticCellBackground = Palette::appDark(),
        .selectedStaticCellBackground = withAlpha(Palette::appTableBackground(), 0.1),
        .emptyCellBackgroundColor = Palette::appLightDark(),
        .separatorColor = withAlpha(Palette::green2(), 0.6),
    });
    return theme;
}

// Dark, Midnight and Cobalt are the themes whose selected cell is opaque darkGrey; the others use
// a colour at 0.1 alpha.
const Theme& Theme::cobalt()
{
    // The secondary colour doubles as folder colour and, at 0.6 alpha, as separator. The tint is
    // orange1 and the warning orange2, two separate entries that must stay distinguishable.
    static const Theme theme(Arguments{
        .id = QStringLiteral("kaviro_Cobalt"),
        .version = 3,
        .name = QStringLiteral("Cobalt"),
        .backgroundColor = Palette::cobaltBackground(),
        .mainColor = Palette::grey8(),
        .secondaryColor = Palette::cobaltSecondary(),
        .tintColor = Palette::orange1(),
        .accentColor = Palette::pink5(),
        .destructiveColor = Palette::red5(),
        .warningColor = Palette::orange2(),
        .activeColor = Palette::orange1(),
        .successColor = Palette::green1(),
        .folderColor = Palette::cobaltSecondary(),
        .staticTableBackground = Palette::cobaltStaticTableBackground(),
        .staticCellBackground = Palette::cobaltCellBackground(),
        .selectedStaticCellBackground = Palette::darkGrey(),
        .emptyCellBackgroundColor = Palette::cobaltCellBackground(),
        .separatorColor = withAlpha(Palette::cobaltSecondary(), 0.6),
    });
    return theme;
}

// The secondary colour is also the tint, and both the selected cell (0.1 alpha) and the separator
// (0.6 alpha) are made from it, so a new ayuSecondary changes four fields at once.
const Theme& Theme::ayu()
{
    // Cells repeat the background colour, and the table behind them is appTableBackground, as in
    // Light. Warning and folder share orange2.
    static const Theme theme(Arguments{
        .id = QStringLiteral("kaviro_Ayu"),
        .version = 3,
        .name = QStringLiteral("Ayu"),
        .backgroundColor = Palette::ayuBackground(),
        .mainColor = Palette::ayuMain(),
        .secondaryColor = Palette::ayuSecondary(),
        .tintColor = Palette::ayuSecondary(),
        .accentColor = Palette::ayuAccent(),
        .destructiveColor = Palette::red5(),
        .warningColor = Palette::orange2(),
        .activeColor = Palette::green1(),
        .successColor = Palette::green3(),
        .folderColor = Palette::orange2(),
        .staticTableBackground = Palette::appTableBackground(),
        .staticCellBackground = Palette::ayuBackground(),
        .selectedStaticCellBackground = withAlpha(Palette::ayuSecondary(), 0.1),
        .emptyCellBackgroundColor = Palette::ayuCellBackground(),
        .separatorColor = withAlpha(Palette::ayuSecondary(), 0.6),
    });
    return theme;
}

// The first theme of version 4 and the first to set a sidebar colour. The sidebar matches the
// cells, whiteBlue, whereas the table matches the background, blue4.
const Theme& Theme::frostedGlass()
{
    // The separator is the active colour, blue3, at 0.4 alpha; it is lighter than the 0.6 used
    // throughout version 3.
    static const Theme theme(Arguments{
        .id = QStringLiteral("kaviro_FrostedGlass"),
        .version = 4,
        .name = QStringLiteral("Frosted Glass"),
        .backgroundColor = Palette::blue4(),
        .mainColor = Palette::grey2(),
        .secondaryColor = Palette::blue6(),
        .tintColor = Palette::blue1(),
        .accentColor = Palette::violet(),
        .destructiveColor = Palette::red3(),
        .warningColor = Palette::orange1(),
        .activeColor = Palette::blue3(),
        .successColor = Palette::green3(),
        .folderColor = Palette::blue9(),
        .staticTableBackground = Palette::blue4(),
        .staticCellBackground = Palette::whiteBlue(),
        .selectedStaticCellBackground = withAlpha(Palette::blue1(), 0.1),
        .emptyCellBackgroundColor = Palette::blue6(),
        .separatorColor = withAlpha(Palette::blue3(), 0.4),
        .sidebarBackgroundColor = Palette::whiteBlue(),
    });
    return theme;
}

// The separator comes from the main colour, pink3, and the selected cell from the tint, pink2; the
// two pinks are separate palette entries.
const Theme& Theme::cottonCandy()
{
    // Surfaces come in two pairs: background with cells in whiteBlue, table with sidebar in
    // whiteBlue2. Changing one half of a pair alone would leave a visible seam between them.
    static const Theme theme(Arguments{
        .id = QStringLiteral("kaviro_CottonCandy"),
        .version = 4,
        .name = QStringLiteral("Cotton Candy"),
        .backgroundColor = Palette::whiteBlue(),
        .mainColor = Palette::pink3(),
        .secondaryColor = Palette::blue6(),
        .tintColor = Palette::pink2(),
        .accentColor = Palette::blue7(),
        .destructiveColor = Palette::red2(),
        .warningColor = Palette::orange2(),
        .activeColor = Palette::green1(),
        .successColor = Palette::green3(),
        .folderColor = Palette::blue7(),
        .staticTableBackground = Palette::whiteBlue2(),
        .staticCellBackground = Palette::whiteBlue(),
        .selectedStaticCellBackground = withAlpha(Palette::pink2(), 0.1),
        .emptyCellBackgroundColor = Palette::blue8(),
        .separatorColor = withAlpha(Palette::pink3(), 0.4),
        .sidebarBackgroundColor = Palette::whiteBlue2(),
    });
    return theme;
}

// Greys form the surfaces: grey7 for background and cells, grey6 for table, empty cells and
// sidebar. Colour is left to the tint, accent and status fields.
const Theme& Theme::noir()
{
    // The separator is the main colour, grey3, at half alpha, so it is drawn from the same entry
    // as the main colour but weaker.
    static const Theme theme(Arguments{
        .id = QStringLiteral("kaviro_Noir"),
        .version = 4,
        .name = QStringLiteral("Noir"),
        .backgroundColor = Palette::grey7(),
        .mainColor = Palette::grey3(),
        .secondaryColor = Palette::grey6(),
        .tintColor = Palette::blue3(),
        .accentColor = Palette::violet(),
        .destructiveColor = Palette::red1(),
        .warningColor = Palette::orange2(),
        .activeColor = Palette::blue2(),
        .successColor = Palette::green2(),
        .folderColor = Palette::grey4(),
        .staticTableBackground = Palette::grey6(),
        .staticCellBackground = Palette::grey7(),
        .selectedStaticCellBackground = withAlpha(Palette::blue3(), 0.1),
        .emptyCellBackgroundColor = Palette::grey6(),
        .separatorColor = withAlpha(Palette::grey3(), 0.5),
        .sidebarBackgroundColor = Palette::grey6(),
    });
    return theme;
}

// Tint and active colour differ here, pink5 against pink1, so one cannot stand in for the other.
// The selected cell follows the tint.
const Theme& Theme::crimsonNight()
{
    // Cells use darkGrey, the very entry that Dark, Midnight and Cobalt use for a selected cell. A
    // change to darkGrey thus moves ordinary cells here and selected cells there.
    static const Theme theme(Arguments{
        .id = QStringLiteral("kaviro_CrimsonNight"),
        .version = 4,
        .name = QStringLiteral("Crimson Night"),
        .backgroundColor = Palette::black(),
        .mainColor = Palette::red3(),
        .secondaryColor = Palette::red5(),
        .tintColor = Palette::pink5(),
        .accentColor = Palette::gold1(),
        .destructiveColor = Palette::red1(),
        .warningColor = Palette::orange2(),
        .activeColor = Palette::pink1(),
        .successColor = Palette::green2(),
        .folderColor = Palette::red2(),
        .staticTableBackground = Palette::appDark(),
        .staticCellBackground = Palette::darkGrey(),
        .selectedStaticCellBackground = withAlpha(Palette::pink5(), 0.1),
        .emptyCellBackgroundColor = Palette::grey6(),
        .separatorColor = withAlpha(Palette::red5(), 0.5),
        .sidebarBackgroundColor = Palette::appDark(),
    });
    return theme;
}

// gold1 is tint, active and folder colour, and at 0.1 alpha the selected cell.
const Theme& Theme::gotham()
{
    // The separator is built from grey2, which no other field of this theme uses, so it has to be
    // adjusted by itself. Table and sidebar share darkGrey.
    static const Theme theme(Arguments{
        .id = QStringLiteral("kaviro_Gotham"),
        .version = 4,
        .name = QStringLiteral("Gotham"),
        .backgroundColor = Palette::grey9(),
        .mainColor = Palette::grey3(),
        .secondaryColor = Palette::grey6(),
        .tintColor = Palette::gold1(),
        .accentColor = Palette::blue3(),
        .destructiveColor = Palette::red1(),
        .warningColor = Palette::orange2(),
        .activeColor = Palette::gold1(),
        .successColor = Palette::green2(),
        .folderColor = Palette::gold1(),
        .staticTableBackground = Palette::darkGrey(),
        .staticCellBackground = Palette::grey7(),
        .selectedStaticCellBackground = withAlpha(Palette::gold1(), 0.1),
        .emptyCellBackgroundColor = Palette::grey6(),
        .separatorColor = withAlpha(Palette::grey2(), 0.5),
        .sidebarBackgroundColor = Palette::darkGrey(),
    });
    return theme;
}

// Background, table and empty cells are all pink4, so only the white cells stand out from the
// surface.
const Theme& Theme::sakura()
{
    // The sidebar has its own shade, lightPink, unlike most version 4 themes, where it repeats
    // another surface. The separator is the secondary colour, pink2, at 0.4 alpha.
    static const Theme theme(Arguments{
        .id = QStringLiteral("kaviro_Sakura"),
        .version = 4,
        .name = QStringLiteral("Sakura"),
        .backgroundColor = Palette::pink4(),
        .mainColor = Palette::darkMauve(),
        .secondaryColor = Palette::pink2(),
        .tintColor = Palette::pink1(),
        .accentColor = Palette::gold1(),
        .destructiveColor = Palette::red3(),
        .warningColor = Palette::orange1(),
        .activeColor = Palette::pink1(),
        .successColor = Palette::green2(),
        .folderColor = Palette::gold1(),
        .staticTableBackground = Palette::pink4(),
        .staticCellBackground = Palette::white(),
        .selectedStaticCellBackground = withAlpha(Palette::pink1(), 0.1),
        .emptyCellBackgroundColor = Palette::pink4(),
        .separatorColor = withAlpha(Palette::pink2(), 0.4),
        .sidebarBackgroundColor = Palette::lightPink(),
    });
    return theme;
}

// The separator uses gold1 although the accent and folder colours are gold2, so changing the
// accent entry leaves the separator as it was.
const Theme& Theme::arcade()
{
    // Cells repeat the violet background while the table behind them is pink4, and the sidebar
    // takes the secondary colour, blue7.
    static const Theme theme(Arguments{
        .id = QStringLiteral("kaviro_Arcade"),
        .version = 4,
        .name = QStringLiteral("Arcade"),
        .backgroundColor = Palette::violet(),
        .mainColor = Palette::white(),
        .secondaryColor = Palette::blue7(),
        .tintColor = Palette::green2(),
        .accentColor = Palette::gold2(),
        .destructiveColor = Palette::red2(),
        .warningColor = Palette::orange2(),
        .activeColor = Palette::green3(),
        .successColor = Palette::green2(),
        .folderColor = Palette::gold2(),
        .staticTableBackground = Palette::pink4(),
        .staticCellBackground = Palette::violet(),
        .selectedStaticCellBackground = withAlpha(Palette::green2(), 0.1),
        .emptyCellBackgroundColor = Palette::blue6(),
        .separatorColor = withAlpha(Palette::gold1(), 0.5),
        .sidebarBackgroundColor = Palette::blue7(),
    });
    return theme;
}

// The empty cell is the secondary colour at 0.15 alpha, so its final look depends on the surface
// beneath it, unlike the opaque empty cells of the themes above.
const Theme& Theme::webslinger()
{
    // White at 0.05 alpha is the weakest separator of the set; it is meaningful only over a dark
    // surface, so it must be revisited if charcoal is ever replaced by a light colour.
    static const Theme theme(Arguments{
        .id = QStringLiteral("kaviro_Webslinger"),
        .version = 4,
        .name = QStringLiteral("Webslinger"),
        .backgroundColor = Palette::charcoal(),
        .mainColor = Palette::crimsonRed(),
        .secondaryColor = Palette::darkNavy(),
        .tintColor = Palette::lightCrimson(),
        .accentColor = Palette::webYellow(),
        .destructiveColor = Palette::red2(),
        .warningColor = Palette::orange1(),
        .activeColor = Palette::red1(),
        .successColor = Palette::green1(),
        .folderColor = Palette::lightCrimson(),
        .staticTableBackground = Palette::deepCharcoal(),
        .staticCellBackground = Palette::charcoal(),
        .selectedStaticCellBackground = withAlpha(Palette::lightCrimson(), 0.1),
        .emptyCellBackgroundColor = withAlpha(Palette::darkNavy(), 0.15),
        .separatorColor = withAlpha(Palette::white(), 0.05),
        .sidebarBackgroundColor = Palette::deepCharcoal(),
    });
    return theme;
}

// Together with Orchid, one of the two version 4 themes that pass no sidebar colour; version 4
// alone does not promise an explicit one.
const Theme& Theme::celeste()
{
    // One entry, skyBlue, gives the tint, the selected cell (0.1 alpha) and the separator (0.3
    // alpha). The empty cell comes from the accent instead.
    static const Theme theme(Arguments{
        .id = QStringLiteral("kaviro_Celeste"),
        .version = 4,
        .name = QStringLiteral("Celeste"),
        .backgroundColor = Palette::cloudBlue(),
        .mainColor = Palette::steelBlue(),
        .secondaryColor = Palette::powderBlue(),
        .tintColor = Palette::skyBlue(),
        .accentColor = Palette::lightSkyBlue(),
        .destructiveColor = Palette::red3(),
        .warningColor = Palette::orange2(),
        .activeColor = Palette::blue2(),
        .successColor = Palette::green3(),
        .folderColor = Palette::brightSkyBlue(),
        .staticTableBackground = Palette::paleCloudBlue(),
        .staticCellBackground = Palette::cloudBlue(),
        .selectedStaticCellBackground = withAlpha(Palette::skyBlue(), 0.1),
        .emptyCellBackgroundColor = withAlpha(Palette::lightSkyBlue(), 0.1),
        .separatorColor = withAlpha(Palette::skyBlue(), 0.3),
    });
    return theme;
}

// The empty cell is made from rustRed, a colour used nowhere else in the theme, at 0.1 alpha.
const Theme& Theme::ember()
{
    // Table and sidebar share deepMaroon, background and cells share darkMaroon, and the separator
    // is the main colour at 0.2 alpha.
    static const Theme theme(Arguments{
        .id = QStringLiteral("kaviro_Ember"),
        .version = 4,
        .name = QStringLiteral("Ember"),
        .backgroundColor = Palette::darkMaroon(),
        .mainColor = Palette::emberOrange(),
        .secondaryColor = Palette::burnishedRed(),
        .tintColor = Palette::peachFlame(),
        .accentColor = Palette::goldenFlame(),
        .destructiveColor = Palette::red5(),
        .warningColor = Palette::orange1(),
        .activeColor = Palette::red1(),
        .successColor = Palette::green2(),
        .folderColor = Palette::goldenFlame(),
        .staticTableBackground = Palette::deepMaroon(),
        .staticCellBackground = Palette::darkMaroon(),
        .selectedStaticCellBackground = withAlpha(Palette::peachFlame(), 0.1),
        .emptyCellBackgroundColor = withAlpha(Palette::rustRed(), 0.1),
        .separatorColor = withAlpha(Palette::emberOrange(), 0.2),
        .sidebarBackgroundColor = Palette::deepMaroon(),
    });
    return theme;
}

// Tint and active colour are two different oranges, brightOrange and orange1, and the folder
// colour is a third, marigoldOrange.
const Theme& Theme::citrus()
{
    // The separator follows the main colour, the empty cell the secondary and the selected cell
    // the tint, each at low alpha; recolouring one of the three fields means editing its derived
    // line as well.
    static const Theme theme(Arguments{
        .id = QStringLiteral("kaviro_Citrus"),
        .version = 4,
        .name = QStringLiteral("Citrus"),
        .backgroundColor = Palette::creamYellow(),
        .mainColor = Palette::oliveGreen(),
        .secondaryColor = Palette::goldenYellow(),
        .tintColor = Palette::brightOrange(),
        .accentColor = Palette::limeGreen(),
        .destructiveColor = Palette::red3(),
        .warningColor = Palette::orange2(),
        .activeColor = Palette::orange1(),
        .successColor = Palette::green1(),
        .folderColor = Palette::marigoldOrange(),
        .staticTableBackground = Palette::vanillaCream(),
        .staticCellBackground = Palette::creamYellow(),
        .selectedStaticCellBackground = withAlpha(Palette::brightOrange(), 0.1),
        .emptyCellBackgroundColor = withAlpha(Palette::goldenYellow(), 0.1),
        .separatorColor = withAlpha(Palette::oliveGreen(), 0.2),
        .sidebarBackgroundColor = Palette::vanillaCream(),
    });
    return theme;
}

// The last theme of the list. It passes no sidebar colour, so that field keeps the default of
// Arguments.
const Theme& Theme::orchid()
{
    // The main colour at 0.2 alpha gives the separator, and the secondary at 0.1 alpha the empty
    // cell, the same scheme as in Citrus.
    static const Theme theme(Arguments{
        .id = QStringLiteral("kaviro_Orchid"),
        .version = 4,
        .name = QStringLiteral("Orchid"),
        .backgroundColor = Palette::deepPurple(),
        .mainColor = Palette::lavenderWhite(),
        .secondaryColor = Palette::lightLavender(),
        .tintColor = Palette::brightMagenta(),
        .accentColor = Palette::royalPurple(),
        .destructiveColor = Palette::red2(),
        .warningColor = Palette::orange2(),
        .activeColor = Palette::blue2(),
        .successColor = Palette::green3(),
        .folderColor = Palette::amethyst(),
        .staticTableBackground = Palette::darkOrchid(),
        .staticCellBackground = Palette::deepPurple(),
        .selectedStaticCellBackground = withAlpha(Palette::brightMagenta(), 0.1),
        .emptyCellBackgroundColor = withAlpha(Palette::lightLavender(), 0.1),
        .separatorColor = withAlpha(Palette::lavenderWhite(), 0.2),
    });
    return theme;
}

// The order is part of the result: the eight themes of version 3 come first, then the twelve of
// version 4, and the filters below preserve it.
QList<Theme> Theme::builtInThemes()
{
    // Every call makes a new list of copies, so changing the list leaves the statics untouched.
    // The first call also builds whichever themes have not been used yet. An accessor missing here
    // would still work, but its theme would appear in no list and isBuiltInID would deny its id.
    return {
        light(),
        dark(),
        pastelBlue(),
        pastelMonochrome(),
        midnight(),
        hacker(),
        cobalt(),
        ayu(),
        frostedGlass(),
        cottonCandy(),
        noir(),
        crimsonNight(),
        gotham(),
        sakura(),
        arcade(),
        webslinger(),
        celeste(),
        ember(),
        citrus(),
        orchid(),
    };
}

namespace {
// Gives an empty list for a version that no theme carries.
QList<Theme> builtInThemesOfVersion(qint64 version)
{
    QList<Theme> themes;
    // The loop keeps the temporary list alive until it ends, so the references are valid inside
    // it; append copies the theme because that list is gone afterwards.
    for (const Theme& theme : Theme::builtInThemes()) {
        // The match is exact, not a minimum: a theme marked 5 would be in builtInThemes but in
        // neither version list.
        if (theme.version() == version)
            themes.append(theme);
    }
    return themes;
}
} // namespace

// Yields Light through Ayu, eight of the twenty.
QList<Theme> Theme::kaviro3Themes()
{
    return builtInThemesOfVersion(3);
}

// Yields Frosted Glass through Orchid. A new theme marked 4 joins once builtInThemes lists it,
// with no change here.
QList<Theme> Theme::kaviro4Themes()
{
    return builtInThemesOfVersion(4);
}

// Compares ids exactly, including case: kaviro_Dark is found at the second theme, whereas
// kaviro_dark passes all twenty and gives false, as an empty id does.
bool Theme::isBuiltInID(const QString& id)
{
    // Builds the full list for each question, which is cheap enough for a single check but worth
    // avoiding inside a loop over many ids.
    for (const Theme& theme : builtInThemes()) {
        if (theme.id() == id)
            return true;
    }
    return false;
}

} // namespace KaviroUI
