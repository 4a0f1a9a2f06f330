/*
 * Checks the accessors against the rows of the catalogue table and against the strings bundle,
 * then the fallbacks of the lookup and the places where the bundle is searched. Two pieces of
 * state outlive a single test: the default locale, which a scoped guard restores, and the kept
 * results of plain words and of the bundle search, which cannot be reset. Tests that depend on a
 * first read therefore run their body in a child process and report through its exit code. Words
 * with arguments are not kept, so they can change language within the shared process.
 */
#include "CatalogueTable.h"
#include "Lookup.h"

#include <Lexora/L10nGlobal.h>

#include <Platform/Bundle.h>
#include <Platform/LogCapture.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

using namespace Lexora;
using namespace LexoraTesting;

namespace {

// Words are read in English unless a test says otherwise, whatever the machine's locale.
class EnglishByDefault : public ::testing::Environment {
public:
    // Runs before the first test, and again in each child of a "threadsafe" death test, because
    // such a child starts the test program anew.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
};
// GoogleTest takes ownership of the environment, so nothing deletes it here. The constant exists
// to make the registration happen during static initialisation, before the tests are run.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new EnglishByDefault);

// Changes the default locale for one scope. Guards must be nested, as each puts back the locale it
// found.
class DefaultLocale {
public:
    // The member's initialiser has already run when this body starts, so `m_previous` holds the
    // old default and not `locale`.
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous = QLocale();
};

const QLocale kPolish(QLocale::Polish, QLocale::Poland);

// Creates missing parent folders, so callers can name a path such as
// "en.lproj/Localizable.strings" directly. A failed `ASSERT_TRUE` leaves just this function, which
// must return void for it; the calling test goes on. The file is closed on return, so a bundle
// opened afterwards sees the full content.
void writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A strings bundle whose English table says where it lies.
void writeMarkedBundle(const QString& folder, const QByteArray& mark) {
    // The mark becomes the text of "close", so `L10nGlobal::close()` tells which folder was
    // chosen. It is inserted without escaping and must not contain quotes or backslashes.
    writeFile(folder + "/Fundrel_Lexora.bundle/en.lproj/Localizable.strings", "\"close\" = \"" + mark + "\";");
}

// In a child process (where no word has been read yet): exits 0 when `check` passes,
// else prints what it saw and exits 1.
template <class Check>
[[noreturn]] void exitWith(Check check) {
    // The check has returned before `std::exit` is called, so guards and overrides local to it are
    // already undone.
    const QString problem = check();
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        std::exit(1);
    }
    std::exit(0);
}

} // namespace

TEST(L10nGlobal, EveryPlainWordReadsItsEnglishDefault) {
    const Platform::Bundle& bundle = detail::stringsBundle();
    for (const PlainWord& word : kPlainWords) {
        EXPECT_EQ(word.read(), QString::fromUtf8(word.english)) << word.key;
        // The accessor alone would not reveal a missing key, since it would return the same
        // English text as its default. The marker "<missing>" makes the gap visible.
        EXPECT_EQ(bundle.localizedString(word.key, "<missing>", "Localizable"), word.english)
            << word.key << " is in the English table";
    }
    EXPECT_EQ(L10nGlobal::error(), "Something went wrong...");
    EXPECT_EQ(L10nGlobal::Commands::settings(), "Profile/Settings");
    EXPECT_EQ(L10nGlobal::settings(), "Settings");
    // The table has "Dark", so this holds only while the lookup respects case.
    EXPECT_EQ(bundle.localizedString("dark", "<missing>", "Localizable"), "<missing>") << "keys are exact";
}

TEST(L10nGlobal, EveryPlainWordReadsItsOwnKeyInAnotherLanguage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Plain words already read in this process would stay English. In the child the locale is set
    // to Polish before the first word is read.
    EXPECT_EXIT(exitWith([] {
                    QLocale::setDefault(kPolish);
                    QString problems;
                    for (const PlainWord& word : kPlainWords) {
                        const QString polish = detail::stringsBundle()
                                                   .localizedFormat(word.key, {}, "Localizable", "pl")
                                                   .format;
                        // The empty fallback exposes a key without a Polish entry, and the
                        // comparison exposes an accessor that reads some other key. Raw format and
                        // finished text can be compared because a plain word takes no arguments; a
                        // `%%` in a translation would make them differ.
                        if (polish.isEmpty() || word.read() != polish) {
                            problems += QStringLiteral("%1: %2 / %3\n").arg(word.key, word.read(), polish);
                        }
                    }
                    return problems;
                }),
                ::testing::ExitedWithCode(0), "");
}

TEST(L10nGlobal, WordsWithAnyPutTheDescriptionOfTheirArgumentIn) {
    for (const AnyWord& word : kAnyWords) {
        const QString english = QString::fromUtf8(word.english);
        // `replace` changes its string in place, so it works on a copy and `english` stays intact
        // for the next line.
        EXPECT_EQ(word.call(5), QString(english).replace("%@", "5")) << word.key;
        EXPECT_EQ(word.call(QStringLiteral("Wi-Fi")), QString(english).replace("%@", "Wi-Fi")) << word.key;
    }
    DefaultLocale polish(kPolish);
    for (const AnyWord& word : kAnyWords) {
        const QString translated = detail::stringsBundle().localizedString(word.key, {}, "Localizable");
        // The argument appears as its plain description: "2.5" keeps its point although Polish
        // writes decimal numbers with a comma.
        EXPECT_EQ(word.call(2.5), QString(translated).replace("%@", "2.5")) << word.key;
    }
    // A literal result, because the loop takes its expectation from the same bundle and would not
    // notice if both sides fell back together.
    EXPECT_EQ(L10nGlobal::disableAction(5), QString::fromUtf8("Wyłącz: 5"));
}

TEST(L10nGlobal, PluralWordsChooseTheEnglishVariant) {
    for (const PluralWord& word : kPluralWords) {
        EXPECT_EQ(word.call(1, 1), QString::fromUtf8(word.forOne)) << word.key;
        EXPECT_EQ(word.call(2, 2), QString::fromUtf8(word.forTwo)) << word.key;
        // `mid(20)` drops `Plural format key: "` and `chopped(1)` the last quote, which leaves
        // `%#@num_pages@` for "pages". The empty fallback makes a missing entry fail.
        EXPECT_EQ(detail::stringsBundle().localizedFormat(word.key, "", "Localizable").format,
                  QString::fromUtf8(word.english).mid(20).chopped(1))
            << word.key << ": the format key of the table is the one the default names";
    }
    // Different counts show that each one chooses its own variant: 3 gives "files" and 1 gives
    // "it".
    EXPECT_EQ(L10nGlobal::ContextualMenu::Clipboard::pastingFiles(3, 1),
              "3 files.\nHow do you want to paste it?");
    EXPECT_EQ(L10nGlobal::Date::Days::ago(0), "0 days ago");
}

TEST(L10nGlobal, PluralWordsFollowPolishRules) {
    DefaultLocale polish(kPolish);
    // Polish has separate forms for 1, for numbers like 2 and for numbers like 5. The last digit
    // is not enough: 22 takes the form of 2 ("strony"), while 12 takes that of 5 ("stron").
    const struct {
        qint64 count;
        const char* pages;
        const char* hoursAgo;
    } cases[] = {
        {1, "1 strona", "1 godzinę temu"},
        {2, "2 strony", "2 godziny temu"},
        {5, "5 stron", "5 godzin temu"},
        {12, "12 stron", "12 godzin temu"},
        {22, "22 strony", "22 godziny temu"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(L10nGlobal::pages(c.count), QString::fromUtf8(c.pages));
        EXPECT_EQ(L10nGlobal::Date::Hours::ago(c.count), QString::fromUtf8(c.hoursAgo));
    }
    EXPECT_EQ(L10nGlobal::ContextualMenu::Clipboard::pastingFiles(5, 1),
              QString::fromUtf8("5 plików.\nJak chcesz go wkleić?"));
    EXPECT_EQ(L10nGlobal::ContextualMenu::Clipboard::pastingItems(1, 3),
              QString::fromUtf8("1 plik i 3 foldery.\nJak chcesz je wkleić?"));
    // Every plural word reads its own key in Polish.
    for (const PluralWord& word : kPluralWords) {
        const auto format = detail::stringsBundle().localizedFormat(word.key, "", "Localizable", "pl");
        // The expected text is formatted from the entry read explicitly in "pl", so an accessor
        // with a neighbour's key shows up where the translations differ. The 4 belongs to the same
        // Polish form as 2.
        EXPECT_EQ(word.call(4, 4), Platform::formatChecked(format, {4, 4}, kPolish).text) << word.key;
    }
}

TEST(L10nGlobal, PlainWordsAreComputedOnce) {
    const QString& first = L10nGlobal::close();
    // A copy, because `first` refers to the accessor's own string and would follow a change to it,
    // which would make the later comparisons pass regardless.
    const QString firstText = first;
    {
        DefaultLocale polish(kPolish);
        const QString& second = L10nGlobal::close();
        // Equal addresses prove that the second call returned the kept object and not an equal new
        // one, even though the default locale is Polish by now.
        EXPECT_EQ(&first, &second);
        EXPECT_EQ(second, firstText);
    }
    DefaultLocale english(QLocale(QLocale::English));
    EXPECT_EQ(L10nGlobal::close(), firstText);
}

TEST(L10nGlobal, FirstReadsFromManyThreadsAtOnceAgree) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A fresh process makes the threads compete for the very first read, of the word as well as of
    // the bundle behind it.
    EXPECT_EXIT(exitWith([] {
                    // Both vectors have their full size before the threads start, so each thread
                    // writes its own element and no lock is needed.
                    std::vector<const QString*> seen(8);
                    std::vector<QString> pages(8);
                    std::vector<std::thread> threads;
                    for (int t = 0; t < 8; ++t) {
                        // `t` is captured by value because the loop goes on changing it while the
                        // threads run.
                        threads.emplace_back([&, t] {
                            seen[t] = &L10nGlobal::Date::recently();
                            pages[t] = L10nGlobal::pages(3);
                        });
                    }
                    // The results may be read only after all threads are joined.
                    for (auto& thread : threads) {
                        thread.join();
                    }
                    for (int t = 0; t < 8; ++t) {
                        if (seen[t] != seen[0] || *seen[t] != "Recently" || pages[t] != "3 pages") {
                            return QStringLiteral("thread %1 read %2 and %3").arg(t).arg(*seen[t], pages[t]);
                        }
                    }
                    return QString();
                }),
                ::testing::ExitedWithCode(0), "");
}

TEST(L10nGlobalLookup, FallsBackToEnglishWhenTheTableCannotServe) {
    QTemporaryDir dir;
    // "percent" fits; "disable action" wants a number but gets a string; "two" wants two arguments
    // but gets one. The "pages" entry below names a variable that has no rules.
    writeFile(dir.filePath("pl.lproj/Localizable.strings"),
              "\"percent\" = \"100%% pewności\";\n"
              "\"disable action\" = \"Wyłącz %d\";\n"
              "\"two\" = \"%@ i %@\";\n");
    writeFile(dir.filePath("pl.lproj/Localizable.stringsdict"), R"(<?xml version="1.0"?>
<plist><dict><key>pages</key><dict>
  <key>NSStringLocalizedFormatKey</key><string>%#@undefined@</string>
</dict></dict></plist>)");
    const Platform::Bundle bundle = *Platform::Bundle::open(dir.path());
    DefaultLocale polish(kPolish);
    const QString pagesDefault = QStringLiteral("Plural format key: \"%#@num_pages@\"");

    // "percent" shows that formatting also runs without arguments, as `%%` becomes `%`. "missing"
    // takes the default directly, so it is not a misfit and adds no log message.
    const struct {
        const char* key;
        const char* fallback;
        QList<Platform::FormatArgument> args;
        const char* expected;
    } cases[] = {
        {"percent", "100%% sure", {}, "100% pewności"},
        {"missing", "Disable %@", {QStringLiteral("Wi-Fi")}, "Disable Wi-Fi"},
        {"disable action", "Disable %@", {QStringLiteral("Wi-Fi")}, "Disable Wi-Fi"},
        {"two", "Both %@", {QStringLiteral("a")}, "Both a"},
        // Without any plural rules, the placeholder default shows the number.
        {"pages", "Plural format key: \"%#@num_pages@\"", {5}, "Plural format key: \"5\""},
    };
    Platform::LogCapture capture;
    for (const auto& c : cases) {
        EXPECT_EQ(detail::lookupIn(bundle, c.key, c.fallback, c.args, kPolish), QString::fromUtf8(c.expected))
            << c.key;
    }
    // The three are "disable action", "two" and "pages".
    EXPECT_EQ(capture.messages("Lexora.L10nGlobal").size(), 3) << "each misfit is logged";

    // With an English table, its entry (plural rules included) comes before the code default.
    writeFile(dir.filePath("en.lproj/Localizable.stringsdict"), R"(<?xml version="1.0"?>
<plist><dict><key>pages</key><dict>
  <key>NSStringLocalizedFormatKey</key><string>%#@n@</string>
  <key>n</key><dict><key>NSStringFormatSpecTypeKey</key><string>NSStringPluralRuleType</string>
    <key>one</key><string>%ld page</string><key>other</key><string>%ld pages</string></dict>
</dict></dict></plist>)");
    // Opened again after the English table was written, so that "en" is among its localizations
    // and the middle step of the fallback can run.
    const Platform::Bundle withEnglish = *Platform::Bundle::open(dir.path());
    // The Polish entry still misfits, so the English one is used: 5 is not `one`, takes `other`
    // and gives "5 pages".
    EXPECT_EQ(detail::lookupIn(withEnglish, "pages", pagesDefault, {5}, kPolish), "5 pages");
}

TEST(L10nGlobalBundle, IsSearchedInMainResourcesThenNextToTheLibraryThenInTheMainFolder) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir mainFolder;
    QTemporaryDir resources;
    writeMarkedBundle(mainFolder.path(), "main folder");
    writeMarkedBundle(resources.path(), "main resources");

    // Each case needs its own child because the bundle is searched once per process, and the
    // overrides must stand before the first word is read. Both marked bundles exist here, so "main
    // resources" shows that the resources come first.
    EXPECT_EXIT(exitWith([&] {
                    Platform::Bundle::MainOverride main(mainFolder.path(), resources.path());
                    return L10nGlobal::close() == "main resources" ? QString() : L10nGlobal::close();
                }),
                ::testing::ExitedWithCode(0), "");
    // Without main resources, the bundle beside the library must win over the marked one in the
    // main folder. The path and the real text "Close" are both checked.
    EXPECT_EXIT(exitWith([&] {
                    Platform::Bundle::MainOverride main(mainFolder.path(), std::nullopt);
                    const QString path = detail::stringsBundle().bundlePath();
                    return path.endsWith("lib/Fundrel_Lexora.bundle") && L10nGlobal::close() == "Close"
                        ? QString()
                        : path;
                }),
                ::testing::ExitedWithCode(0), "");
    // With the library's place ruled out too, the main folder is the last one left.
    EXPECT_EXIT(exitWith([&] {
                    Platform::Bundle::ModuleOverride noModule(std::nullopt);
                    Platform::Bundle::MainOverride main(mainFolder.path(), std::nullopt);
                    return L10nGlobal::close() == "main folder" ? QString() : L10nGlobal::close();
                }),
                ::testing::ExitedWithCode(0), "");
}

TEST(L10nGlobalBundleDeathTest, StopsTheProgramWhenTheBundleIsMissing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir empty;
    // A word with a count reaches the bundle like the plain ones do. The expected message repeats
    // the accessor name and the 44 that `stringsBundle` passes to the search, so the two must be
    // changed together.
    EXPECT_DEATH(
        {
            Platform::Bundle::ModuleOverride noModule(std::nullopt);
            Platform::Bundle::MainOverride main(empty.path(), std::nullopt);
            L10nGlobal::Date::Days::ago(1);
        },
        "Lexora/resource_bundle_accessor:44: Fatal error: unable to find bundle named Fundrel_Lexora");
}
