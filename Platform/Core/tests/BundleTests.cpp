/*
 * Checks bundle lookup against small resource trees written into temporary folders. The override
 * objects replace the main and module folders while they live, and DefaultLocale does the same for
 * the language, so each block's scope decides what a lookup sees. The last two tests cover the
 * search order for resource bundles and the fatal error when none is found.
 */
#include <Platform/Bundle.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "WriteFile.h"

using namespace Platform;

namespace {

// Each plural category has its own entry, and the tests use 1, 3 and 5 to reach "one", "few" and
// "many" under the Polish rules.
const QByteArray kPolishPlurals = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>pages</key><dict>
  <key>NSStringLocalizedFormatKey</key><string>%#@n@</string>
  <key>n</key><dict>
    <key>NSStringFormatSpecTypeKey</key><string>NSStringPluralRuleType</string>
    <key>NSStringFormatValueTypeKey</key><string>ld</string>
    <key>one</key><string>%ld strona</string>
    <key>few</key><string>%ld strony</string>
    <key>many</key><string>%ld stron</string>
    <key>other</key><string>%ld strony</string>
  </dict></dict>
</dict></plist>)";

// Sets the default locale while it lives.
class DefaultLocale {
public:
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(m_previous); }

private:
    // Initialized before the constructor body runs, so it holds the default from before
    // setDefault.
    QLocale m_previous = QLocale();
};

} // namespace

TEST(Bundle, OpensOnlyExistingFolders) {
    QTemporaryDir dir;
    EXPECT_TRUE(Bundle::open(dir.path()));
    EXPECT_FALSE(Bundle::open(dir.filePath("missing")));
    // An existing path is not enough: a plain file must be refused as well.
    writeFile(dir.filePath("file"), "x");
    EXPECT_FALSE(Bundle::open(dir.filePath("file")));
}

TEST(Bundle, MainIsTheExecutablesFolderUnlessOverridden) {
    const Bundle real = Bundle::main();
    EXPECT_EQ(real.bundlePath(), QCoreApplication::applicationDirPath());
    EXPECT_EQ(real.resourcePath(), real.bundlePath());
    {
        QTemporaryDir dir;
        // Declared after the folder, so the override ends before the folder is deleted. The
        // std::nullopt stands for a bundle without a resource path.
        Bundle::MainOverride override(dir.path(), std::nullopt);
        EXPECT_EQ(Bundle::main().bundlePath(), dir.path());
        EXPECT_FALSE(Bundle::main().resourcePath());
    }
    EXPECT_EQ(Bundle::main().bundlePath(), real.bundlePath());
}

TEST(Bundle, ContainingFindsTheFolderOfTheModule) {
    // A static variable has an address inside the executable's image, which a local one would not.
    static int inThisExecutable = 0;
    const auto bundle = Bundle::containing(&inThisExecutable);
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->bundlePath(), QCoreApplication::applicationDirPath());
    EXPECT_FALSE(Bundle::containing(nullptr));
}

TEST(Bundle, LooksUpStringsInThePreferredLocalization) {
    QTemporaryDir dir;
    writeFile(dir.filePath("en.lproj/Localizable.strings"), "\"close\" = \"Close\"; \"only en\" = \"English\";");
    writeFile(dir.filePath("pl.lproj/Localizable.strings"), "\"close\" = \"Zamknij\";");
    writeFile(dir.filePath("pl.lproj/Localizable.stringsdict"), kPolishPlurals);
    writeFile(dir.filePath("Base.lproj/Other.strings"), "\"base\" = \"Base text\";");
    // The same object serves both languages below, which shows that lookups follow the default
    // locale at the time of the call, not the one at opening.
    const Bundle bundle = *Bundle::open(dir.path());
    {
        DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
        EXPECT_EQ(bundle.localizedString("close", "default", "Localizable"), "Close");
        EXPECT_EQ(bundle.localizedString("Close", "default", "Localizable"), "default") << "keys are exact";
        EXPECT_EQ(bundle.localizedString("x", "default", "Missing"), "default");
        // This table exists only in Base.lproj, which is used when the language has no table of
        // that name.
        EXPECT_EQ(bundle.localizedString("base", "default", "Other"), "Base text");
    }
    DefaultLocale polish(QLocale(QLocale::Polish, QLocale::Poland));
    EXPECT_EQ(bundle.preferredLocalizations().first(), "pl");
    EXPECT_EQ(bundle.localizedString("close", "default", "Localizable"), "Zamknij");
    EXPECT_EQ(bundle.localizedString("only en", "default", "Localizable"), "default")
        << "a key the chosen table lacks gives the caller's value";
    const LocalizedFormat pages = bundle.localizedFormat("pages", "default", "Localizable");
    EXPECT_EQ(pages.format, "%#@n@");
    EXPECT_EQ(formatChecked(pages, {1}).text, "1 strona");
    EXPECT_EQ(formatChecked(pages, {3}).text, "3 strony");
    EXPECT_EQ(formatChecked(pages, {5}).text, "5 stron");
}

TEST(Bundle, FindsResourcesInTheBundleAndItsLocalizations) {
    QTemporaryDir dir;
    writeFile(dir.filePath("Scripts/page.js"), "x");
    writeFile(dir.filePath("en.lproj/About.html"), "x");
    const Bundle bundle = *Bundle::open(dir.path());
    EXPECT_EQ(bundle.pathForResource("page", "js", "Scripts"), dir.filePath("Scripts/page.js"));
    EXPECT_EQ(bundle.pathForResource("About", "html"), dir.filePath("en.lproj/About.html"));
    // The same file is found above only with its subfolder named; subfolders are not searched on
    // their own.
    EXPECT_FALSE(bundle.pathForResource("page", "js"));
}

// All three folders hold a bundle of the same name, so the path returned tells which one was
// searched first. Each later step takes away the folder that won before.
TEST(ResourceBundle, SearchesMainResourcesThenTheModuleThenTheMainBundle) {
    QTemporaryDir mainFolder;
    QTemporaryDir resources;
    QTemporaryDir module;
    for (const QTemporaryDir* dir : {&mainFolder, &resources, &module}) {
        QDir().mkpath(dir->filePath("Fundrel_Sample.bundle"));
    }
    Bundle::ModuleOverride moduleFolder(module.path());
    {
        Bundle::MainOverride main(mainFolder.path(), resources.path());
        // The null address still yields the module folder here, because ModuleOverride supplies
        // it.
        EXPECT_EQ(resourceBundleCandidates(nullptr), (QStringList{resources.path(), module.path(), mainFolder.path()}));
        EXPECT_EQ(findResourceBundle("Fundrel_Sample", nullptr).bundlePath(), resources.filePath("Fundrel_Sample.bundle"));
    }
    {
        Bundle::MainOverride main(mainFolder.path(), std::nullopt);
        EXPECT_EQ(findResourceBundle("Fundrel_Sample", nullptr).bundlePath(), module.filePath("Fundrel_Sample.bundle"));
    }
    // Set inside the lifetime of the first module override and destroyed before it, so the two
    // nest properly.
    Bundle::ModuleOverride noModule(std::nullopt);
    Bundle::MainOverride main(mainFolder.path(), std::nullopt);
    EXPECT_EQ(resourceBundleCandidates(nullptr), QStringList{mainFolder.path()});
    EXPECT_EQ(findResourceBundle("Fundrel_Sample", nullptr).bundlePath(), mainFolder.filePath("Fundrel_Sample.bundle"));
    EXPECT_FALSE(locateResourceBundle("Fundrel_Missing", nullptr));
}

TEST(ResourceBundleDeathTest, StopsWhenNoCandidateHoldsTheBundle) {
    // In this style the child process starts the test program afresh rather than continuing from a
    // fork, which suits a process that may have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir empty;
    // The overrides sit inside the statement because it runs in the child. No file is passed, so
    // the expected "Utilities/resource_bundle_accessor" comes from the part of the bundle name
    // after its underscore, and the line number from the default argument.
    EXPECT_DEATH(
        {
            Bundle::ModuleOverride noModule(std::nullopt);
            Bundle::MainOverride main(empty.path(), std::nullopt);
            findResourceBundle("VoreraZadu_Utilities", nullptr);
        },
        "Utilities/resource_bundle_accessor:44: Fatal error: unable to find bundle named VoreraZadu_Utilities");
}
