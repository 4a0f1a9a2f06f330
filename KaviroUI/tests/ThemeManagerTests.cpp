/*
 * Tests ThemeManager from start to destruction: choosing and storing the themes, applying them to
 * windows, publishing, handling user themes and following the system appearance. The fixture joins
 * the fakes to real defaults and a real repository in a temporary folder. Fakes and subscriptions
 * write to one log, so a test can compare the exact order of slot changes, window updates and
 * publications. Appearance notices are handled in tasks on the main actor, so those tests call
 * runMainActor() before checking results.
 */
#include "ThemeFakes.h"
#include "ThemeTestSupport.h"

#include <KaviroUI/ThemeError.h>
#include <KaviroUI/ThemeManager.h>

#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/SystemVersion.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace KaviroUI {
namespace {

using namespace Testing;

const QString lightKey = ThemeManager::selectedLightThemeKey;
const QString darkKey = ThemeManager::selectedDarkThemeKey;

// Runs what the main actor has queued so far.
void runMainActor()
{
    // Queues an empty task behind the pending ones and waits for it. This relies on the main actor
    // running its tasks in the order they were queued; work queued afterwards is not waited for.
    Platform::blockingWait(Platform::Task<void>::on(Platform::MainActor::shared(), [] {}));
}

// Sets up one application with two scenes: scene1 holds w1 and w2, scene2 holds w3. Preferences
// and theme files live in a folder of their own, so tests do not see each other's choices.
class ThemeManagerTest : public ::testing::Test {
protected:
    ThemeManagerTest()
    {
        m_scene->sceneWindows = {m_window1, m_window2};
        m_application->scenes = {m_scene, m_scene2};
        m_scene2->sceneWindows = {m_window3};
    }

    // Makes the manager and subscribes to it. A test that needs stored keys or theme files at
    // start has to write them before this call. Calling it again replaces m_token, so only the
    // newest manager is watched.
    std::shared_ptr<ThemeManager> makeManager()
    {
        auto manager = ThemeManager::make(m_defaults, m_application, m_appearance, m_repository);
        m_token = manager->themePublisher().sink([this](const std::shared_ptr<DynamicTheme>& theme) {
            // Reads the defaults while the publication is running, so the entry shows whether the
            // choice was stored before it was published. Both keys must exist here, which holds
            // because the manager fills missing ones when it starts.
            m_log->append(QStringLiteral("publish %1 (stored %2 %3)")
                              .arg(theme->id(), *m_defaults.stringForKey(lightKey), *m_defaults.stringForKey(darkKey)));
        });
        return manager;
    }
    // Logs the announcement and the new value of both slots. Call it just before the step under
    // test, since it empties the log at the end.
    void watchSlots(DynamicTheme& theme)
    {
        m_slotTokens.push_back(theme.objectWillChange().sink([this](const std::monostate&) {
            m_log->append(QStringLiteral("will change"));
        }));
        m_slotTokens.push_back(theme.lightThemePublisher().sink([this](const Theme& t) {
            m_log->append(QStringLiteral("light slot ") + t.id());
        }));
        m_slotTokens.push_back(theme.darkThemePublisher().sink([this](const Theme& t) {
            m_log->append(QStringLiteral("dark slot ") + t.id());
        }));
        m_log->clear(); // the published values' first calls
    }
    std::optional<QString> stored(const QString& key) const { return m_defaults.stringForKey(key); }

    // Declared first because the defaults and the repository build their paths from it. Being
    // first, it is also destroyed last, after the objects that use the folder.
    QTemporaryDir m_root;
    Platform::UserDefaults m_defaults{m_root.path() + QStringLiteral("/defaults.conf")};
    std::shared_ptr<ThemeRepository> m_repository =
        std::make_shared<ThemeRepository>(m_root.path() + QStringLiteral("/Themes"));
    EventLog m_log = std::make_shared<QStringList>();
    std::shared_ptr<FakeAppearance> m_appearance = std::make_shared<FakeAppearance>();
    std::shared_ptr<FakeApplication> m_application = std::make_shared<FakeApplication>(m_log);
    std::shared_ptr<FakeScene> m_scene = std::make_shared<FakeScene>(m_log, QStringLiteral("scene1"));
    std::shared_ptr<FakeScene> m_scene2 = std::make_shared<FakeScene>(m_log, QStringLiteral("scene2"));
    std::shared_ptr<FakeWindow> m_window1 = std::make_shared<FakeWindow>(m_log, QStringLiteral("w1"));
    std::shared_ptr<FakeWindow> m_window2 = std::make_shared<FakeWindow>(m_log, QStringLiteral("w2"));
    std::shared_ptr<FakeWindow> m_window3 = std::make_shared<FakeWindow>(m_log, QStringLiteral("w3"));
    // The tokens come last so that they are destroyed first, while the log and the defaults used
    // by their handlers still exist.
    Platform::Cancellable m_token;
    std::vector<Platform::Cancellable> m_slotTokens;
};

TEST_F(ThemeManagerTest, firstStartStoresTheDefaultsAndAppliesOrPublishesNothing)
{
    const auto manager = makeManager();
    EXPECT_EQ(stored(lightKey), "kaviro_Light");
    EXPECT_EQ(stored(darkKey), "kaviro_Dark");
    EXPECT_EQ(manager->theme()->id(), "kaviro_Light:kaviro_Dark");
    // Subscribing adds no entry either, so themePublisher() does not repeat the current theme to a
    // new subscriber.
    EXPECT_TRUE(m_log->isEmpty()) << m_log->join(", ").toStdString();
    EXPECT_EQ(m_appearance->observedKeyPaths(), QStringList{"effectiveAppearance"});
}

TEST_F(ThemeManagerTest, migratesTheLegacySelectionIntoMissingKeysOnly)
{
    // The legacy values are indexes and the new ones ids; an empty QVariant stands for a key that
    // is absent.
    struct Case {
        const char* label;
        QVariant legacyLight, legacyDark, light, dark;
        const char* expectedLight;
        const char* expectedDark;
    };
    // A legacy index counts from 0 in the built-in order, so 4 is Midnight and 7 is Ayu. Index 9
    // falls back to the default even though the built-in list has twenty themes. The text "3" and
    // the double 2.0 are not converted. In the negative row, -1 gives the default while 0 is a
    // valid choice, so both slots hold Light.
    const Case cases[] = {
        {"legacy indexes", 4, 7, {}, {}, "kaviro_Midnight", "kaviro_Ayu"},
        {"out of range, absent", 9, {}, {}, {}, "kaviro_Light", "kaviro_Dark"},
        {"not integers", QStringLiteral("3"), 2.0, {}, {}, "kaviro_Light", "kaviro_Dark"},
        {"negative", -1, 0, {}, {}, "kaviro_Light", "kaviro_Light"},
        {"light choice kept", 2, 5, QStringLiteral("user1"), {}, "user1", "kaviro_Hacker"},
        {"dark choice kept", 2, 5, {}, QStringLiteral("user2"), "kaviro_Pastel", "user2"},
        {"both present", 3, 4, QStringLiteral("a"), QStringLiteral("b"), "a", "b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets its own defaults file; keys written in one case would otherwise count as
        // existing choices in the next.
        QTemporaryDir folder;
        Platform::UserDefaults defaults(folder.path() + "/defaults.conf");
        defaults.set(c.legacyLight, ThemeManager::legacyLightThemeKey);
        defaults.set(c.legacyDark, ThemeManager::legacyDarkThemeKey);
        defaults.set(c.light, lightKey);
        defaults.set(c.dark, darkKey);
        // Made directly, not through makeManager(), because it has to read this case's defaults
        // instead of the fixture's.
        const auto manager = ThemeManager::make(defaults, m_application, m_appearance, m_repository);
        EXPECT_EQ(defaults.stringForKey(lightKey), c.expectedLight);
        EXPECT_EQ(defaults.stringForKey(darkKey), c.expectedDark);
        // The legacy keys are only read.
        EXPECT_EQ(defaults.object(ThemeManager::legacyLightThemeKey), c.legacyLight);
    }
}

TEST_F(ThemeManagerTest, aStoredIDThatNamesNoThemeFallsBackWithoutRewritingTheKey)
{
    // Saved before the manager exists, because the stored ids are turned into themes when it
    // starts.
    m_repository->save(plainTheme(QStringLiteral("mine")));
    m_defaults.set(QStringLiteral("mine"), lightKey);
    m_defaults.set(QStringLiteral("vanished"), darkKey);
    const auto manager = makeManager();
    EXPECT_EQ(manager->theme()->lightTheme().id(), "mine");
    EXPECT_EQ(manager->theme()->darkTheme().id(), "kaviro_Dark");
    EXPECT_EQ(stored(darkKey), "vanished");
}

TEST_F(ThemeManagerTest, aUserDocumentNeverShadowsABuiltInTheme)
{
    // A user document that carries a built-in id but another name, so the name shows which of the
    // two was picked.
    Theme::Arguments impostor{.id = QStringLiteral("kaviro_Dark"), .name = QStringLiteral("Impostor")};
    m_repository->save(Theme(impostor));
    m_defaults.set(QStringLiteral("kaviro_Dark"), darkKey);
    const auto manager = makeManager();
    EXPECT_EQ(manager->theme()->darkTheme().name(), "Dark");
    // Twenty built-in themes plus the document: it is still listed, although looking up its id
    // gives the built-in theme.
    EXPECT_EQ(manager->allThemes().size(), 21);
}

TEST_F(ThemeManagerTest, applyingWritesTheSlotThenAppliesStoresAndPublishesOnce)
{
    // With a dark system, applyTheme writes the dark slot, even though the theme applied here is a
    // light one.
    m_appearance->style = UserInterfaceStyle::dark;
    const auto manager = makeManager();
    watchSlots(*manager->theme());
    manager->applyTheme(QStringLiteral("kaviro_Light"));

    // The slot is written before the animation starts, so the trait already carries the new id
    // pair. The windows turn light because the theme in use is light, whatever the system. The
    // last entry shows the dark key already stored when the theme is published.
    const QStringList expected{
        "will change",
        "dark slot kaviro_Light",
        "animate 0.3",
        "scene1 trait kaviro_Light:kaviro_Light",
        "w1 style light", "w1 tint", "w1 status bar",
        "w2 style light", "w2 tint", "w2 status bar",
        "scene2 trait kaviro_Light:kaviro_Light",
        "w3 style light", "w3 tint", "w3 status bar",
        "animated",
        "publish kaviro_Light:kaviro_Light (stored kaviro_Light kaviro_Light)",
    };
    EXPECT_EQ(*m_log, expected);
    EXPECT_EQ(Fundrel::hexString(m_window1->tint->resolved()), Fundrel::hexString(Theme::light().tintColor()));
}

TEST_F(ThemeManagerTest, applyingAnUnknownIDChangesAndPublishesNothing)
{
    const auto manager = makeManager();
    watchSlots(*manager->theme());
    manager->applyTheme(QStringLiteral("no-such-theme"));
    // An id that looks like a path must not be resolved to the theme at its end; it counts as
    // unknown too.
    manager->applyTheme(QStringLiteral("../kaviro_Light"));
    EXPECT_TRUE(m_log->isEmpty()) << m_log->join(", ").toStdString();
    EXPECT_EQ(stored(lightKey), "kaviro_Light");
}

TEST_F(ThemeManagerTest, appliesAUserThemeAndDeletesItsFileButNotABuiltInOne)
{
    const auto manager = makeManager();
    // The black background makes this a dark theme, which the style check below depends on.
    manager->registerTheme(plainTheme(QStringLiteral("mine"), Palette::black()));
    manager->applyTheme(QStringLiteral("mine"));
    EXPECT_EQ(stored(lightKey), "mine");
    EXPECT_EQ(m_window1->style, UserInterfaceStyle::dark) << "a dark theme in the light slot";
    ASSERT_TRUE(manager->themeFileURL(plainTheme("mine")));

    // Caught by hand instead of with EXPECT_THROW, so that the error's case and its text can both
    // be checked.
    try {
        manager->deleteTheme(QStringLiteral("kaviro_Noir"));
        ADD_FAILURE() << "deleted a built-in theme";
    } catch (const ThemeError& error) {
        EXPECT_EQ(error, ThemeError(ThemeError::Case::cannotDeleteBuiltInTheme));
        EXPECT_EQ(error.errorDescription(), "Built-in themes cannot be deleted");
    }
    // Drops the entries from applying the theme, so the empty log at the end speaks only for the
    // deletions.
    m_log->clear();
    manager->deleteTheme(QStringLiteral("mine"));
    EXPECT_FALSE(manager->themeFileURL(plainTheme("mine")));
    EXPECT_EQ(manager->allThemes().size(), 20);
    EXPECT_EQ(manager->theme()->lightTheme().id(), "mine") << "stays until the next start";
    // The first call removed the file, so a second deletion has nothing to delete and must fail
    // instead of passing silently.
    EXPECT_THROW(manager->deleteTheme(QStringLiteral("mine")), Platform::Error);
    EXPECT_TRUE(m_log->isEmpty());
}

TEST_F(ThemeManagerTest, beforeVersionSeventeenScenesGetNoTraitButWindowsAreStillThemed)
{
    // Makes the system report version 16 until the end of the test.
    const Platform::SystemVersion::Override version(*Platform::SystemVersion::parse("16"));
    const auto manager = makeManager();
    // Tries both ways to a scene's trait: directly here, and through reloadCurrentTheme() on the
    // next line. Neither may set it.
    manager->updateTraits(*m_scene);
    manager->reloadCurrentTheme();
    manager->registerTheme(plainTheme(QStringLiteral("r")));
    manager->registerThemeDocument(ThemeDocument(plainTheme(QStringLiteral("s")), QStringLiteral("Ana")));
    EXPECT_EQ(manager->userThemes().size(), 2);
    EXPECT_TRUE(m_scene->themeTrait.isEmpty());
    EXPECT_EQ(m_window3->style, UserInterfaceStyle::light);
    // The single update comes from reloadCurrentTheme(); registering two themes afterwards must
    // not touch the windows.
    EXPECT_EQ(m_window3->statusBarUpdates, 1);
    EXPECT_EQ(m_log->filter("publish").size(), 0) << "reloading and registering publish nothing";
    EXPECT_EQ(manager->theme()->id(), "kaviro_Light:kaviro_Dark");
}

TEST_F(ThemeManagerTest, resetReturnsTheCurrentSlotToItsDefault)
{
    m_defaults.set(QStringLiteral("kaviro_Noir"), lightKey);
    m_defaults.set(QStringLiteral("kaviro_Gotham"), darkKey);
    const auto manager = makeManager();
    // The system is light, so only the light slot goes from Noir back to Light, and Gotham stays
    // in the dark one.
    manager->resetToDefault();
    EXPECT_EQ(manager->theme()->id(), "kaviro_Light:kaviro_Gotham");
    EXPECT_EQ(stored(lightKey), "kaviro_Light");
    EXPECT_EQ(stored(darkKey), "kaviro_Gotham");
    EXPECT_EQ(m_log->filter("publish").size(), 1);
}

TEST_F(ThemeManagerTest, anAppearanceChangeAppliesAndPublishesOnTheMainActorWithoutStoring)
{
    const auto manager = makeManager();
    // Written behind the manager's back. If an appearance change stored the selection, this text
    // would be overwritten with a theme id.
    m_defaults.set(QStringLiteral("left alone"), lightKey);

    // Differs from the watched path by one trailing character, so the manager has to compare the
    // whole path and not a prefix.
    m_appearance->notify(QStringLiteral("effectiveAppearance2"));
    m_appearance->notify(std::nullopt);
    runMainActor();
    EXPECT_TRUE(m_log->isEmpty()) << "other key paths do nothing";

    // Set before the notice, as the system would have changed by the time it tells its observers.
    m_appearance->style = UserInterfaceStyle::dark;
    m_appearance->notify(QStringLiteral("effectiveAppearance"));
    // The notice only queues a task; the windows and the publication change when the main actor
    // runs it.
    runMainActor();
    EXPECT_EQ(m_log->filter("publish").size(), 1);
    EXPECT_EQ(m_log->filter("w1 style").size(), 1);
    EXPECT_EQ(m_window1->style, UserInterfaceStyle::dark);
    EXPECT_EQ(stored(lightKey), "left alone");
}

TEST_F(ThemeManagerTest, theObserverAndItsTasksGoAwayWithTheManager)
{
    auto manager = makeManager();
    // A weak pointer, because a shared one would itself keep the manager alive.
    const std::weak_ptr<ThemeManager> weak = manager;
    EXPECT_EQ(m_appearance->observerCount(), 1);

    // A notice whose task is still queued when the manager goes.
    m_appearance->notify(QStringLiteral("effectiveAppearance"));
    manager.reset();
    // Expired although a task is still queued, so neither that task nor the observer's callback
    // may own the manager.
    EXPECT_TRUE(weak.expired()) << "nothing but its owner keeps the manager";
    EXPECT_EQ(m_appearance->observerCount(), 0);
    // Runs the leftover task, which has to notice that its manager is gone and end without theming
    // or publishing.
    runMainActor();
    EXPECT_TRUE(m_log->filter("publish").isEmpty());
    EXPECT_TRUE(m_log->filter("style").isEmpty());
}

} // namespace
} // namespace KaviroUI
