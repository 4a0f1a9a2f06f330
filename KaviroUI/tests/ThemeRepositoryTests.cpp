/*
 * Runs ThemeRepository against a real folder inside a temporary directory. Constructing the
 * repository creates the themes folder, so tests that place files by hand do so after that. Saving
 * maps a theme's id to "<id>.json", and the tests then look at the result both through the
 * repository's lookups and as raw bytes or directory listings. Together they fix the exact file
 * layout, which files count as themes, the precedence of built-in themes, and the refusal of ids
 * that cannot become a file name.
 */
#include "ThemeTestSupport.h"

#include <KaviroUI/ThemeRepository.h>

#include <Platform/Error.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace KaviroUI {
namespace {

using Testing::plainTheme;

// Keeps order and duplicates, which the tests on list order and on a doubly listed id depend on.
QStringList ids(const QList<Theme>& themes)
{
    QStringList list;
    for (const Theme& theme : themes)
        list.append(theme.id());
    return list;
}

// Google Test builds a new fixture for each test, so every test starts with its own root, and
// QTemporaryDir removes it with its contents at the end.
class ThemeRepositoryTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_folder + u'/' + name; }
    // The folder must already exist, since opening a QFile does not create parents. A failed
    // ASSERT leaves just this helper, not the calling test, though the test is still marked as
    // failed. The data reaches the disk when the QFile is destroyed on return.
    void writeFile(const QString& name, const QByteArray& data) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }
    // A file that cannot be opened reads as empty bytes, the same as an empty file.
    QByteArray readFile(const QString& name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Hidden entries are included so that ".json" or a leftover temporary file would show up. The
    // sort is case-sensitive, which puts "F.JSON" before "a.json".
    QStringList entries(const QString& folder) const
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // Must stay declared before m_folder: members are initialized in declaration order, and
    // m_folder's initializer calls m_root.path().
    QTemporaryDir m_root;
    // Not created yet: the repository makes it, parents included.
    QString m_folder = m_root.path() + QStringLiteral("/Support/Themes");
};

TEST_F(ThemeRepositoryTest, startsWithAnEmptyFolderAndTheBuiltInThemes)
{
    ThemeRepository repository(m_folder);
    EXPECT_TRUE(QDir(m_folder).exists());
    EXPECT_EQ(repository.themesDirectory(), QUrl::fromLocalFile(m_folder));
    EXPECT_TRUE(repository.userThemes().isEmpty());
    EXPECT_EQ(ids(repository.allThemes()), ids(Theme::builtInThemes()));
    EXPECT_EQ(repository.kaviro3Themes().size() + repository.kaviro4Themes().size(), 20);
    // A built-in theme has a URL only when a user file with its id exists.
    EXPECT_FALSE(repository.jsonURL(Theme::light()));
}

TEST_F(ThemeRepositoryTest, listsOnlyTheDocumentsThatRead)
{
    ThemeRepository repository(m_folder);
    repository.save(plainTheme(QStringLiteral("a")));
    // The content is a valid document, so the suffix alone keeps it out of the list. The same goes
    // for "F.JSON" below, as the suffix match is case-sensitive.
    writeFile("b.txt", QJsonDocument(Testing::jsonObject(ThemeDocument(plainTheme("b")))).toJson());
    writeFile("c.json", "{ \"version\": 1, \"editor\": ");                 // broken JSON
    writeFile("e.json", QJsonDocument(Testing::jsonObject(ThemeDocument(plainTheme("e")))).toJson().left(200)); // cut short
    writeFile("F.JSON", QJsonDocument(Testing::jsonObject(ThemeDocument(plainTheme("F")))).toJson());
    // A directory with a matching name must be skipped by the listing and give no theme when
    // looked up by id.
    ASSERT_TRUE(QDir(m_folder).mkdir("d.json"));

    EXPECT_EQ(ids(repository.userThemes()), QStringList{"a"});
    // User themes follow the built-in ones.
    EXPECT_EQ(ids(repository.allThemes()).last(), "a");
    EXPECT_FALSE(repository.theme("c"));
    EXPECT_FALSE(repository.theme("d"));
    // The skipped files stay where they are.
    EXPECT_EQ(entries(m_folder), (QStringList{"F.JSON", "a.json", "b.txt", "c.json", "d.json", "e.json"}));
}

TEST_F(ThemeRepositoryTest, savesPrettyDocumentsAndReplacesThem)
{
    ThemeRepository repository(m_folder);
    repository.save(plainTheme(QStringLiteral("x"), Palette::white()));
    const QByteArray first = readFile("x.json");
    // Two-space indentation and a space before the colon set this apart from Qt's own indented
    // output, which uses four spaces and no space there.
    EXPECT_TRUE(first.startsWith("{\n  \"version\" : 1,\n")) << "pretty-printed";
    const QJsonObject written = QJsonDocument::fromJson(first).object();
    EXPECT_EQ(written["version"].toInt(), 1);
    EXPECT_EQ(written["editor"].toString(), "Kaviro");
    // Without a creator the key is left out rather than written as null or empty.
    EXPECT_FALSE(written.contains("creator"));

    // The same id leads to the same file, so this save has to replace the light theme; isLight
    // turning false proves that the second document is the one read back.
    const Theme dark = plainTheme(QStringLiteral("x"), Palette::black());
    repository.save(dark);
    const std::optional<Theme> replaced = repository.theme("x");
    ASSERT_TRUE(replaced);
    EXPECT_FALSE(replaced->isLight());
    EXPECT_EQ(replaced->name(), dark.name());
    EXPECT_EQ(replaced->version(), dark.version());
    EXPECT_EQ(Testing::roleHexes(*replaced), Testing::roleHexes(dark));
    EXPECT_EQ(entries(m_folder), QStringList{"x.json"}) << "no temporary file left behind";

    // A document keeps its version, editor and creator.
    QJsonObject other = Testing::jsonObject(ThemeDocument(plainTheme("y"), QStringLiteral("Ana")));
    // This is the version of the enclosing document, separate from the theme's own version inside
    // it. Saving a bare Theme writes version 1 and "Kaviro", whereas saving a ThemeDocument must
    // keep the values it carries.
    other["version"] = 2;
    other["editor"] = "Elsewhere";
    repository.save(Testing::decodeObject<ThemeDocument>(other));
    const QJsonObject kept = QJsonDocument::fromJson(readFile("y.json")).object();
    EXPECT_EQ(kept["version"].toInt(), 2);
    EXPECT_EQ(kept["editor"].toString(), "Elsewhere");
    EXPECT_EQ(kept["creator"].toString(), "Ana");
}

TEST_F(ThemeRepositoryTest, writesTheKeysInTheEncodersOrderWithSlashesEscaped)
{
    // Each colour is given and all the hex values differ, so nothing comes from derivation and two
    // swapped keys would show in the text.
    const Theme theme(Theme::Arguments{
        .id = QStringLiteral("dusk"), .version = 4, .name = QStringLiteral("Day/Night"), .isLight = false,
        .backgroundColor = Palette::appDark(), .mainColor = Palette::appWhite(), .secondaryColor = Palette::grey2(),
        .tintColor = Palette::blue1(), .accentColor = Palette::pink1(), .destructiveColor = Palette::red1(),
        .warningColor = Palette::orange1(), .activeColor = Palette::gold1(), .successColor = Palette::green1(),
        .folderColor = Palette::blue9(), .miscColor = Palette::violet(), .staticTableBackground = Palette::grey9(),
        .staticCellBackground = Palette::grey6(), .selectedStaticCellBackground = Palette::darkGrey(),
        .emptyCellBackgroundColor = Palette::grey7(), .separatorColor = Palette::appLightDark(),
        .sidebarBackgroundColor = Palette::midnight()});
    ThemeRepository repository(m_folder);
    repository.save(ThemeDocument(theme, QStringLiteral("Ana / Bea")));
    // Compared byte for byte, including the absence of a final newline. The key order is the
    // encoder's own: miscColor comes before successColor, although the arguments above list it
    // after folderColor, and creator comes last.
    EXPECT_EQ(readFile("dusk.json"), QByteArrayLiteral(R"({
  "version" : 1,
  "editor" : "Kaviro",
  "theme" : {
    "id" : "dusk",
    "version" : 4,
    "name" : "Day\/Night",
    "isLight" : false,
    "backgroundColor" : "#1e1e1e",
    "mainColor" : "#ffffff",
    "secondaryColor" : "#6d6d6d",
    "tintColor" : "#0076ff",
    "accentColor" : "#ff0078",
    "destructiveColor" : "#d0021b",
    "warningColor" : "#f5a623",
    "activeColor" : "#fcc200",
    "miscColor" : "#9013fe",
    "successColor" : "#80e4a7",
    "folderColor" : "#39baff",
    "staticTableBackground" : "#2a2a2a",
    "staticCellBackground" : "#2b2c2d",
    "selectedStaticCellBackground" : "#3f3f41",
    "emptyCellBackgroundColor" : "#1f2020",
    "separatorColor" : "#464646",
    "sidebarBackgroundColor" : "#0f1a20"
  },
  "creator" : "Ana \/ Bea"
})"));
    // The "\/" escape exists only in the file; parsing turns it back into a plain slash.
    EXPECT_EQ(repository.theme("dusk")->name(), "Day/Night");
}

TEST_F(ThemeRepositoryTest, readsTheFilesItWroteBeforeWithSortedKeysAndPlainSlashes)
{
    ThemeRepository repository(m_folder);
    const Theme theme = plainTheme(QStringLiteral("old"));
    QJsonObject document = Testing::jsonObject(ThemeDocument(theme, QStringLiteral("Ana/Bea")));
    // QJsonObject keeps its keys sorted, so Qt writes creator first, with four-space indentation
    // and unescaped slashes.
    writeFile("old.json", QJsonDocument(document).toJson(QJsonDocument::Indented));
    // Confirms that the input really has the other layout; otherwise the test could pass without
    // covering it.
    ASSERT_TRUE(readFile("old.json").contains("\"creator\": \"Ana/Bea\",\n    \"editor\"")) << "the old layout";
    EXPECT_EQ(ids(repository.userThemes()), QStringList{"old"});
    const std::optional<Theme> read = repository.theme("old");
    ASSERT_TRUE(read);
    EXPECT_EQ(Testing::roleHexes(*read), Testing::roleHexes(theme));
}

TEST_F(ThemeRepositoryTest, findsBuiltInThemesFirstThenTheFileOfTheID)
{
    ThemeRepository repository(m_folder);
    // A user file may take a built-in id. It is stored and listed, and allThemes does not merge
    // the two, hence the count of 2. Lookup by id still returns the built-in, whose name is "Dark"
    // and not "Name of kaviro_Dark".
    repository.save(plainTheme(QStringLiteral("kaviro_Dark"), Palette::white()));
    EXPECT_EQ(ids(repository.userThemes()), QStringList{"kaviro_Dark"});
    EXPECT_EQ(ids(repository.allThemes()).count("kaviro_Dark"), 2);
    EXPECT_EQ(repository.theme("kaviro_Dark")->name(), "Dark");
    // The URL is found from the id alone, so the built-in theme now points to the user's file.
    EXPECT_TRUE(repository.jsonURL(Theme::dark()));

    // The file of an id is read whatever id its document carries.
    writeFile("a.json", QJsonDocument(Testing::jsonObject(ThemeDocument(plainTheme("b")))).toJson());
    EXPECT_EQ(repository.theme("a")->id(), "b");
    // Lookup goes by file name, not by searching the documents: no "b.json" exists, although
    // "a.json" holds a theme with that id.
    EXPECT_FALSE(repository.theme("b"));
    EXPECT_FALSE(repository.theme("nothing"));
}

TEST_F(ThemeRepositoryTest, deletesUserFilesAndReportsAMissingOne)
{
    ThemeRepository repository(m_folder);
    const Theme theme = plainTheme(QStringLiteral("gone"));
    repository.save(theme);
    ASSERT_EQ(repository.jsonURL(theme), QUrl::fromLocalFile(path("gone.json")));
    repository.delete_("gone");
    EXPECT_FALSE(repository.jsonURL(theme));
    EXPECT_FALSE(repository.theme("gone"));
    // Deleting is not idempotent: a second call for the same id throws, so callers must expect an
    // error when the file has already gone.
    EXPECT_THROW(repository.delete_("gone"), Platform::Error);
}

TEST_F(ThemeRepositoryTest, refusesIDsThatCannotNameAFileBeforeMakingAPath)
{
    ThemeRepository repository(m_folder);
    // As a path this would climb out of the themes folder to "Support/escaped.json".
    const QString escaping = QStringLiteral("../escaped");
    const QString nested = QStringLiteral("sub/x");
    // QString can hold a NUL in the middle, while C file functions would end the name there and
    // reach "a".
    const QString withNul = QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b");
    const QString empty;
    // Files that the ids would reach if they became paths.
    writeFile(".json", QJsonDocument(Testing::jsonObject(ThemeDocument(plainTheme("e")))).toJson());
    // Writing and deleting throw, while the lookups simply report nothing, so callers can ask
    // about an unusable id without handling an error.
    for (const QString& id : {escaping, nested, withNul, empty}) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_FALSE(ThemeRepository::isStorableID(id));
        EXPECT_THROW(repository.save(plainTheme(id)), Platform::Error);
        EXPECT_THROW(repository.save(ThemeDocument(plainTheme(id))), Platform::Error);
        EXPECT_THROW(repository.delete_(id), Platform::Error);
        EXPECT_FALSE(repository.theme(id));
        EXPECT_FALSE(repository.jsonURL(plainTheme(id)));
    }
    EXPECT_EQ(entries(m_folder), QStringList{".json"}) << "nothing written or removed inside";
    // Listing the parent levels as well catches a file that "../escaped" would have left beside
    // the themes folder.
    EXPECT_EQ(entries(m_root.path()), QStringList{"Support"}) << "nothing written outside";
    EXPECT_EQ(entries(m_root.path() + "/Support"), QStringList{"Themes"});
}

TEST_F(ThemeRepositoryTest, aFolderThatCannotBeMadeGivesEmptyListsAndFailingSaves)
{
    ASSERT_TRUE(QDir().mkpath(m_root.path() + QStringLiteral("/Support")));
    // A regular file stands where a parent directory is needed, so the folder cannot be created,
    // whatever the user's permissions.
    QFile blocker(m_root.path() + QStringLiteral("/Support/blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Construction must not throw here. The failure surfaces at the first save, while reading goes
    // on with the 20 built-in themes.
    ThemeRepository repository(m_root.path() + QStringLiteral("/Support/blocker/Themes"));
    EXPECT_TRUE(repository.userThemes().isEmpty());
    EXPECT_EQ(repository.allThemes().size(), 20);
    EXPECT_THROW(repository.save(plainTheme("x")), Platform::Error);
}

} // namespace
} // namespace KaviroUI
