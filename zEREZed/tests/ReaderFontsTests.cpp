#include <zEREZed/DisplayEnums.h>
#include <zEREZed/ReaderFonts.h>
#include <zEREZed/ReaderScreens.h>

#include <Platform/Testing/TestPaths.h>

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace zEREZed;

namespace {

// Every family the reader names, in the page fonts menu, the page style sheet, the quote card and
// the menus and bars.
const QStringList namedFamilies{QStringLiteral("Andada"), QStringLiteral("Lato"), QStringLiteral("Lora"),
                                QStringLiteral("Raleway"), QStringLiteral("Avenir")};

TEST(ReaderFonts, everyNamedFamilyIsMappedToAnInstalledDebianFamily) {
    ASSERT_EQ(readerFontFamilies().size(), namedFamilies.size());
    for (const QString& name : namedFamilies) {
        const std::optional<ReaderFontFamily> family = readerFontFamily(name);
        ASSERT_TRUE(family) << name.toStdString();
        EXPECT_EQ(family->name, name);
        EXPECT_FALSE(family->debianPackage.isEmpty());
        EXPECT_TRUE(family->genericFamily == u"serif" || family->genericFamily == u"sans-serif");
    }
    EXPECT_FALSE(readerFontFamily(QStringLiteral("Helvetica")));
    // The setup script installs every package of the table.
    EXPECT_EQ(missingReaderFontFamilies(), QStringList());
    QFile setup(Platform::Testing::sourceDir() + QStringLiteral("/scripts/setup"));
    ASSERT_TRUE(setup.open(QIODevice::ReadOnly));
    const QString script = QString::fromUtf8(setup.readAll());
    for (const ReaderFontFamily& family : readerFontFamilies()) {
        EXPECT_TRUE(script.contains(QRegularExpression(QStringLiteral("\\s%1\\s").arg(family.debianPackage))))
            << family.debianPackage.toStdString();
    }
}

TEST(ReaderFonts, platformNamesGiveTheMappedFamilyWithTheirStyle) {
    struct Case {
        const char* name;
        const char* family;
        QFont::Weight weight;
        bool italic;
    };
    for (const Case& c : {
             Case{"Andada-Regular", "Roboto Slab", QFont::Normal, false},
             Case{"Lato-Bold", "Lato", QFont::Bold, false},
             Case{"Lato-Italic", "Lato", QFont::Normal, true},
             Case{"Lato-BoldItalic", "Lato", QFont::Bold, true},
             Case{"Lato-Regular", "Lato", QFont::Normal, false},
             Case{"Lora-Italic", "Vollkorn", QFont::Normal, true},
             Case{"Raleway-SemiBold", "Cantarell", QFont::DemiBold, false},
             Case{"Avenir-Light", "League Spartan", QFont::Light, false},
             Case{"Avenir-Medium", "League Spartan", QFont::Medium, false},
             Case{"Avenir", "League Spartan", QFont::Normal, false},
         }) {
        SCOPED_TRACE(c.name);
        const QFont font = namedFont(QString::fromLatin1(c.name), 17);
        EXPECT_EQ(font.pixelSize(), 17);
        EXPECT_EQ(font.weight(), c.weight);
        EXPECT_EQ(font.italic(), c.italic);
        // The named family is asked for first, so an installed original wins.
        EXPECT_EQ(font.families().value(0), fontFace(QString::fromLatin1(c.name)).family);
        const QFontInfo shown(font);
        EXPECT_EQ(shown.family(), QString::fromLatin1(c.family));
        EXPECT_EQ(shown.italic() || shown.style() == QFont::StyleOblique, c.italic);
    }
    // The light face of the geometric sans is a face of its own, not the regular one.
    EXPECT_EQ(QFontInfo(namedFont(QStringLiteral("Avenir-Light"), 17)).weight(), QFont::Light);
    // A family the reader does not name is asked for as it is.
    EXPECT_EQ(namedFont(QStringLiteral("DejaVuSans-Bold"), 12).families(), QStringList{QStringLiteral("DejaVuSans")});
    EXPECT_TRUE(namedFont(QStringLiteral("DejaVuSans-Bold"), 12).bold());
}

// The page style sheet names, for each page class, the family after the reader's own name, then
// the Debian family that stands for it, then the generic family.
TEST(ReaderFonts, thePageStyleSheetNamesTheMappedFamilies) {
    QFile css(Platform::Testing::sourceDir() + QStringLiteral("/zEREZed/resources/zEREZed_zEREZed.bundle/Style.css"));
    ASSERT_TRUE(css.open(QIODevice::ReadOnly));
    const QString sheet = QString::fromUtf8(css.readAll());
    for (ReaderFont font : {ReaderFont::andada, ReaderFont::lato, ReaderFont::lora, ReaderFont::raleway}) {
        const QString className = pageClassName(font);
        const std::optional<ReaderFontFamily> family = readerFontFamily(className);
        ASSERT_TRUE(family) << className.toStdString();
        QStringList list{QStringLiteral("\"%1\"").arg(family->name)};
        if (family->debianFamily != family->name) {
            list.append(QStringLiteral("\"%1\"").arg(family->debianFamily));
        }
        list.append(family->genericFamily);
        const QString rule =
            QStringLiteral("html.%1 body { font-family: %2; }").arg(className, list.join(QStringLiteral(", ")));
        EXPECT_TRUE(sheet.contains(rule)) << rule.toStdString();
    }
}

} // namespace
