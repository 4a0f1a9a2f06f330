/*
 * Exercises the defaults against real files in temporary folders, so no test depends on the user's
 * own configuration. Persistence is checked by writing through one instance and reading through
 * another opened on the same path. The remaining tests cover the fallback results of typed reads,
 * the layering of registered defaults, merging through modify() and redirection of the standard
 * instance.
 */
#include <Platform/UserDefaults.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using Platform::UserDefaults;

namespace {

// Declare it before the defaults that use it: locals are destroyed in reverse order, so their
// final sync still finds the folder, which QTemporaryDir then removes.
struct Folder {
    QTemporaryDir dir;
    QString file(const QString& name = QStringLiteral("defaults.dat")) const {
        return dir.filePath(name);
    }
};

} // namespace

TEST(UserDefaults, ValuesKeepTheirTypeAcrossInstances) {
    Folder folder;
    {
        UserDefaults defaults(folder.file());
        defaults.set(true, QStringLiteral("flag"));
        defaults.set(qint64(4), QStringLiteral("number"));
        defaults.set(2.5, QStringLiteral("fraction"));
        defaults.set(QStringLiteral("text"), QStringLiteral("words"));
        // The key holds all three escaped characters and is stored as "a%2Fb%5Cc%25d"; reading it
        // back with the plain key shows that both directions use the same escaping.
        defaults.set(QVariantMap{{QStringLiteral("pageNumber"), 3}}, QStringLiteral("a/b\\c%d"));
        ASSERT_TRUE(defaults.synchronize());
    }
    UserDefaults reread(folder.file());
    EXPECT_EQ(reread.object(QStringLiteral("flag")).typeId(), QMetaType::Bool);
    EXPECT_TRUE(reread.boolForKey(QStringLiteral("flag")));
    EXPECT_EQ(reread.integerForKey(QStringLiteral("number")), 4);
    EXPECT_DOUBLE_EQ(reread.doubleForKey(QStringLiteral("fraction")), 2.5);
    EXPECT_EQ(reread.stringForKey(QStringLiteral("words")), QStringLiteral("text"));
    const auto position = reread.dictionaryForKey(QStringLiteral("a/b\\c%d"));
    ASSERT_TRUE(position.has_value());
    EXPECT_EQ(position->value(QStringLiteral("pageNumber")).toInt(), 3);
}

TEST(UserDefaults, TypedReadsFallBackForOtherTypes) {
    Folder folder;
    UserDefaults defaults(folder.file());
    // A non-empty text is not a flag, so "yes" must read as false and not as true.
    defaults.set(QStringLiteral("yes"), QStringLiteral("text"));
    EXPECT_FALSE(defaults.boolForKey(QStringLiteral("text")));
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("text")), 0);
    EXPECT_FALSE(defaults.dictionaryForKey(QStringLiteral("text")).has_value());
    EXPECT_FALSE(defaults.object(QStringLiteral("missing")).isValid());
}

TEST(UserDefaults, RegisteredDefaultsAnswerReadsButAreNeverWritten) {
    Folder folder;
    {
        UserDefaults defaults(folder.file());
        defaults.registerDefaults({{QStringLiteral("size"), 2}});
        EXPECT_EQ(defaults.integerForKey(QStringLiteral("size")), 2);
        defaults.set(4, QStringLiteral("size"));
        EXPECT_EQ(defaults.integerForKey(QStringLiteral("size")), 4);
        // Removes the stored 4 and uncovers the registered 2 again, so the three reads give 2, 4
        // and 2.
        defaults.removeObject(QStringLiteral("size"));
        EXPECT_EQ(defaults.integerForKey(QStringLiteral("size")), 2);
        defaults.synchronize();
    }
    UserDefaults reread(folder.file());
    // The registered 2 lived in the first instance's memory, so a new instance without
    // registrations finds neither layer filled.
    EXPECT_FALSE(reread.object(QStringLiteral("size")).isValid());
}

TEST(UserDefaults, ModifyOfTwoInstancesKeepsBothKeysOfOneDictionary) {
    Folder folder;
    UserDefaults first(folder.file());
    UserDefaults second(folder.file());
    auto setEntry = [](UserDefaults& defaults, const QString& entry, int value) {
        defaults.modify(QStringLiteral("dict"), [&](QVariant& stored) {
            // On the first call nothing is stored and the invalid QVariant gives an empty map, so
            // the entry goes into a fresh dictionary.
            QVariantMap map = stored.toMap();
            map.insert(entry, value);
            // Assigning the map makes the value valid, which is what leads modify() to store it
            // instead of removing the key.
            stored = map;
        });
        defaults.synchronize();
    };
    setEntry(first, QStringLiteral("a"), 1);
    setEntry(second, QStringLiteral("b"), 2);
    // Must start from the dictionary that second wrote: the contents grow from {a:1} to {a:1, b:2}
    // to {a:1, b:2, c:3}, and an outdated copy would lose b.
    setEntry(first, QStringLiteral("c"), 3);
    UserDefaults reread(folder.file());
    // An absent dictionary becomes an empty map, whose lookups give 0, so the expectations below
    // fail normally instead of dereferencing an empty optional.
    const auto map = reread.dictionaryForKey(QStringLiteral("dict")).value_or(QVariantMap());
    EXPECT_EQ(map.value(QStringLiteral("a")).toInt(), 1);
    EXPECT_EQ(map.value(QStringLiteral("b")).toInt(), 2);
    EXPECT_EQ(map.value(QStringLiteral("c")).toInt(), 3);
}

TEST(UserDefaults, StandardDefaultsCanBeRedirected) {
    Folder folder;
    // Comes before standard() is called here, so the instance used below is the one on the
    // temporary file.
    UserDefaults::setStandardStorageFile(folder.file(QStringLiteral("standard.dat")));
    UserDefaults::standard().set(7, QStringLiteral("seven"));
    ASSERT_TRUE(UserDefaults::standard().synchronize());
    EXPECT_EQ(UserDefaults::standard().storageFile(), folder.file(QStringLiteral("standard.dat")));
    EXPECT_TRUE(QFileInfo::exists(folder.file(QStringLiteral("standard.dat"))));
}
