/*
 * Tests a preference store that has two ways of keeping its values. Without an identifier it reads
 * and writes flat keys in the shared standard defaults; with one, its values sit in a single
 * dictionary saved there under a prefixed key. The tests write through one object, then read
 * through a fresh one or straight from the standard store, so that what is checked is the stored
 * state and not a cached copy.
 */
#include <zEREZed/ReaderUserDefaults.h>

#include <Platform/UserDefaults.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using zEREZed::ReaderUserDefaults;
namespace Key = zEREZed::PreferenceKey;

namespace {

// The standard store is shared by the whole process, so SetUp points it at a file in this test's
// own temporary directory. Without that, values written by one test would be found by the next.
class ReaderUserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::UserDefaults::setStandardStorageFile(dir.filePath(QStringLiteral("defaults.dat")));
    }
    Platform::UserDefaults& standard() { return Platform::UserDefaults::standard(); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(ReaderUserDefaultsTest, TheEightPreferenceKeysAndDefaultsArePinned) {
    const QVariantMap expected{
        {QStringLiteral("com.zEREZed.kCurrentFontFamily"), 0},
        {QStringLiteral("com.zEREZed.kNightMode"), false},
        {QStringLiteral("com.zEREZed.kCurrentFontSize"), 2},
        {QStringLiteral("com.zEREZed.kCurrentAudioRate"), 1},
        {QStringLiteral("com.zEREZed.kCurrentHighlightStyle"), 0},
        {QStringLiteral("com.zEREZed.kCurrentTOCMenu"), 0},
        {QStringLiteral("com.zEREZed.kMediaOverlayStyle"), 0},
        {QStringLiteral("com.zEREZed.kCurrentScrollDirection"), 3},
    };
    EXPECT_EQ(ReaderUserDefaults::standardDefaults(), expected);
    EXPECT_EQ(ReaderUserDefaults(QStringLiteral("b1")).identifier(),
              QStringLiteral("zEREZed.userdefaults.identifier.b1"));
    // A null string still counts as an identifier and gives the bare prefix. Only default
    // construction leaves the identifier absent, which is what selects the flat keys.
    EXPECT_EQ(ReaderUserDefaults(QString()).identifier(), QStringLiteral("zEREZed.userdefaults.identifier."));
    EXPECT_FALSE(ReaderUserDefaults().identifier());
}

TEST_F(ReaderUserDefaultsTest, WithoutIdentifierKeysAreFlatAndDefaultsAreNeverWritten) {
    ReaderUserDefaults store;
    EXPECT_EQ(store.integerForKey(Key::currentFontSize), 0);
    EXPECT_FALSE(store.boolForKey(Key::nightMode));
    store.registerDefaults(ReaderUserDefaults::standardDefaults());
    EXPECT_EQ(ReaderUserDefaults().integerForKey(Key::currentFontSize), 2);
    standard().synchronize();
    // A second object on the same file sees only what was saved, so an invalid value here shows
    // that the registered 2 stayed in memory. The synchronize() call has to come first, or the
    // file might merely be out of date.
    Platform::UserDefaults reread(standard().storageFile());
    EXPECT_FALSE(reread.object(Key::currentFontSize).isValid());

    store.set(true, Key::nightMode);
    EXPECT_TRUE(standard().boolForKey(Key::nightMode));
    // Setting an invalid QVariant removes the stored value.
    store.set(QVariant(), Key::nightMode);
    EXPECT_EQ(standard().object(Key::nightMode), QVariant(false)); // the registered default
}

TEST_F(ReaderUserDefaultsTest, WithIdentifierEverythingLivesInOneStoredDictionary) {
    ReaderUserDefaults store(QStringLiteral("b1"));
    store.set(true, Key::nightMode);
    EXPECT_FALSE(standard().object(Key::nightMode).isValid());
    const auto stored = standard().dictionaryForKey(QStringLiteral("zEREZed.userdefaults.identifier.b1"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->value(Key::nightMode), QVariant(true));
    EXPECT_TRUE(ReaderUserDefaults(QStringLiteral("b1")).boolForKey(Key::nightMode));
    EXPECT_FALSE(ReaderUserDefaults(QStringLiteral("b2")).boolForKey(Key::nightMode));

    store.set(QVariant(), Key::nightMode);
    EXPECT_FALSE(standard().dictionaryForKey(QStringLiteral("zEREZed.userdefaults.identifier.b1"))->contains(Key::nightMode));
}

TEST_F(ReaderUserDefaultsTest, RegisteringWithIdentifierWritesOnlyMissingDefaults) {
    // The 4 is stored before the defaults are registered, so the 2 must not replace it, while the
    // missing audio rate is added as 1.
    ReaderUserDefaults(QStringLiteral("b1")).set(4, Key::currentFontSize);
    ReaderUserDefaults(QStringLiteral("b1")).registerDefaults({{Key::currentFontSize, 2}, {Key::currentAudioRate, 1}});
    ReaderUserDefaults fresh(QStringLiteral("b1"));
    EXPECT_EQ(fresh.integerForKey(Key::currentFontSize), 4);
    EXPECT_EQ(fresh.userDefaults().value(Key::currentAudioRate), QVariant(1));
}

TEST_F(ReaderUserDefaultsTest, TwoStoresInUseAtOnceKeepEachOthersWrites) {
    ReaderUserDefaults first(QStringLiteral("b1"));
    // Both objects exist before the first write. A store that kept its dictionary from
    // construction and wrote it back whole would lose the other's value.
    ReaderUserDefaults second(QStringLiteral("b1"));
    first.set(true, Key::nightMode);
    second.set(3, Key::currentFontFamily);
    first.registerDefaults({{Key::currentAudioRate, 1}});
    ReaderUserDefaults fresh(QStringLiteral("b1"));
    EXPECT_TRUE(fresh.boolForKey(Key::nightMode));
    EXPECT_EQ(fresh.integerForKey(Key::currentFontFamily), 3);
    EXPECT_EQ(fresh.integerForKey(Key::currentAudioRate), 1);
}

TEST_F(ReaderUserDefaultsTest, ValuesOfAnotherTypeReadAsAbsent) {
    ReaderUserDefaults store(QStringLiteral("b1"));
    // Strings are not converted: "yes" reads as false and "4" as 0, although QVariant itself would
    // turn them into true and 4.
    store.set(QStringLiteral("yes"), Key::nightMode);
    store.set(QStringLiteral("4"), Key::currentFontSize);
    EXPECT_FALSE(store.boolForKey(Key::nightMode));
    EXPECT_EQ(store.integerForKey(Key::currentFontSize), 0);

    standard().set(QStringLiteral("not a dictionary"), QStringLiteral("zEREZed.userdefaults.identifier.b3"));
    ReaderUserDefaults broken(QStringLiteral("b3"));
    EXPECT_TRUE(broken.userDefaults().isEmpty());
    // A stored value that is no dictionary reads as empty, and the next write replaces it with a
    // dictionary.
    broken.set(1, Key::currentTOCMenu);
    EXPECT_TRUE(standard().dictionaryForKey(QStringLiteral("zEREZed.userdefaults.identifier.b3")));
}
