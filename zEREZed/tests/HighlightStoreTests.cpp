/*
 * Checks that highlights survive a round trip through a folder on disk. Each test gets a fresh
 * temporary folder, saves through the store and reads the result back, sometimes through a second
 * store object on the same folder. The later tests cover simultaneous writers, separation by
 * reader and book, damaged files, and finally the highlight's own operations, which reach the
 * standard store through a reader configuration. A save answers with no value when it succeeds, so
 * std::nullopt is the good result here.
 */
#include <zEREZed/HighlightStore.h>
#include <zEREZed/ReaderConfiguration.h>

#include <Platform/LogCapture.h>
#include <Platform/UserDefaults.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

using namespace zEREZed;

namespace {

// Builds a highlight whose fixed parts are easy to recognise after a round trip. The date has 89
// milliseconds, so a format that kept whole seconds would fail the comparison. The end offset is
// always start + 12, and the type is always 3.
Highlight highlight(const QString& bookId, const QString& id, int page, qint64 start,
                    std::optional<QString> note = std::nullopt) {
    return Highlight(bookId, QStringLiteral("<b>marked</b> words"), QStringLiteral(" after"), QStringLiteral("before "),
                     QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89), Qt::UTC), id, page, 3, start, start + 12,
                     std::move(note));
}

// Reduces a list to its ids in the order given, so that one comparison checks both content and
// order.
QStringList ids(const QList<std::shared_ptr<Highlight>>& highlights) {
    QStringList result;
    for (const auto& highlight : highlights) {
        result << highlight->highlightId;
    }
    return result;
}

// The members depend on their order: the store's path is taken from the temporary folder, so the
// folder has to be declared first. It is then also removed last. The "Highlights" subfolder is not
// created here, which leaves that to the first save.
class HighlightStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    HighlightStore store{dir.filePath(QStringLiteral("Highlights"))};
    const std::optional<QString> reader = QStringLiteral("reader");
};

} // namespace

// Every field comes back as it was kept, in the book's order; a second save of an id
// replaces it, and a removal takes it away.
TEST_F(HighlightStoreTest, AHighlightComesBackWithItsStyleAndNote) {
    // Saved as b, a, c and expected back as a, c, b. The page decides first, so a on page 1 leads;
    // on page 2 the start offset decides, and c at 1 comes before b at 5. The note of a contains a
    // line break and quotes, which the file format has to escape.
    ASSERT_EQ(store.save(reader, highlight(QStringLiteral("Moby"), QStringLiteral("b"), 2, 5)), std::nullopt);
    ASSERT_EQ(store.save(reader, highlight(QStringLiteral("Moby"), QStringLiteral("a"), 1, 40, QStringLiteral("Ahab\n\"!\""))),
              std::nullopt);
    ASSERT_EQ(store.save(reader, highlight(QStringLiteral("Moby"), QStringLiteral("c"), 2, 1)), std::nullopt);

    const auto kept = store.highlights(reader, QStringLiteral("Moby"));
    EXPECT_EQ(ids(kept), QStringList({"a", "c", "b"}));
    const Highlight& first = *kept.front();
    const Highlight expected = highlight(QStringLiteral("Moby"), QStringLiteral("a"), 1, 40, QStringLiteral("Ahab\n\"!\""));
    EXPECT_EQ(first.bookId, expected.bookId);
    EXPECT_EQ(first.content, expected.content);
    EXPECT_EQ(first.contentPre, expected.contentPre);
    EXPECT_EQ(first.contentPost, expected.contentPost);
    EXPECT_EQ(first.date, expected.date);
    EXPECT_EQ(first.page, 1);
    EXPECT_EQ(first.type, 3);
    EXPECT_EQ(first.startOffset, 40);
    EXPECT_EQ(first.endOffset, 52);
    EXPECT_EQ(first.noteForHighlight, QStringLiteral("Ahab\n\"!\""));
    // A missing note comes back as missing, not as an empty string.
    EXPECT_FALSE(kept.back()->noteForHighlight);

    // The last entry is b. Saving the changed copy under the same id must replace it, or the list
    // below would hold b twice.
    Highlight edited = *kept.back();
    edited.noteForHighlight = QStringLiteral("later");
    ASSERT_EQ(store.save(reader, edited), std::nullopt);
    // The result tells whether something was removed, so the same call answers false the second
    // time.
    EXPECT_TRUE(store.remove(reader, QStringLiteral("Moby"), QStringLiteral("c")));
    EXPECT_FALSE(store.remove(reader, QStringLiteral("Moby"), QStringLiteral("c")));
    // A new store object on the same folder sees only what reached the disk, so nothing held in
    // memory by the first can hide a lost write.
    const auto after = HighlightStore(store.folder()).highlights(reader, QStringLiteral("Moby"));
    EXPECT_EQ(ids(after), QStringList({"a", "b"}));
    EXPECT_EQ(after.back()->noteForHighlight, QStringLiteral("later"));
}

// Two readers with the book open keep their highlights at once: none is written over.
TEST_F(HighlightStoreTest, HighlightsKeptAtOnceFromTwoReadersAreAllKept) {
    constexpr int each = 60;
    auto keep = [this](const QString& prefix) {
        // Each thread has a store object of its own. Protection inside a single object would
        // therefore not be enough: the read, change and write of the shared file has to be guarded
        // across objects.
        HighlightStore own(store.folder());
        for (int i = 0; i < each; ++i) {
            // A failed ASSERT leaves only this lambda, not the test; the count below then comes
            // out short. The prefix keeps the ids of the two threads apart, so no save replaces
            // another and 2 * 60 = 120 have to remain.
            ASSERT_EQ(own.save(reader, highlight(QStringLiteral("Moby"), prefix + QString::number(i), 1, i)), std::nullopt);
        }
    };
    std::thread other(keep, QStringLiteral("other-"));
    keep(QStringLiteral("this-"));
    other.join();
    EXPECT_EQ(store.highlights(reader, QStringLiteral("Moby")).size(), 2 * each);
    // The listing must hold the book's own file and nothing else.
    EXPECT_EQ(QDir(store.folder()).entryList(QDir::Files), QStringList({QFileInfo(store.fileFor(reader, QStringLiteral("Moby"))).fileName()}))
        << "no lock or temporary file is left";
}

// Books, and the same book under another reader identity, keep their own highlights; a book
// named like a path stays a file of the store's folder.
TEST_F(HighlightStoreTest, EachBookOfEachReaderKeepsItsOwn) {
    // If the name were used directly as a path, it would lead two levels above the store's folder.
    const QString climbing = QStringLiteral("../../escape");
    store.save(reader, highlight(QStringLiteral("Moby"), QStringLiteral("m"), 1, 0));
    store.save(reader, highlight(climbing, QStringLiteral("e"), 1, 0));
    // Having no reader identity is an identity of its own: this highlight must not show up for
    // "reader", nor in that reader's full list below.
    store.save(std::nullopt, highlight(QStringLiteral("Moby"), QStringLiteral("n"), 1, 0));

    EXPECT_EQ(ids(store.highlights(reader, QStringLiteral("Moby"))), QStringList({"m"}));
    EXPECT_EQ(ids(store.highlights(std::nullopt, QStringLiteral("Moby"))), QStringList({"n"}));
    EXPECT_EQ(ids(store.highlights(reader, climbing)), QStringList({"e"}));
    EXPECT_TRUE(store.highlights(QStringLiteral("other"), QStringLiteral("Moby")).isEmpty());
    // No order is expected across books, so the ids are sorted before the comparison.
    QStringList all = ids(store.all(reader));
    all.sort();
    EXPECT_EQ(all, QStringList({"e", "m"}));
    EXPECT_EQ(QFileInfo(store.fileFor(reader, climbing)).absolutePath(), QFileInfo(store.folder()).absoluteFilePath());
    // Masking with the two read bits must leave nothing, which means that neither the group nor
    // other users can list the folder.
    EXPECT_EQ(QFileInfo(store.folder()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
}

// A book's file that cannot be read shows no highlights and says so in the log; the other
// books keep theirs, and the book's next highlight moves the unreadable file aside rather
// than over it.
TEST_F(HighlightStoreTest, AnUnreadableFileLosesNothingElseAndIsReported) {
    store.save(reader, highlight(QStringLiteral("Moby"), QStringLiteral("m"), 1, 0));
    store.save(reader, highlight(QStringLiteral("Emma"), QStringLiteral("e"), 1, 0));
    const QString broken = store.fileFor(reader, QStringLiteral("Emma"));
    // Two kinds of damage: JSON that breaks off in the middle, and valid JSON whose top level is
    // an array where the store expects an object.
    const QByteArray contents[] = {"{\"identifier\": \"reader\", \"bookId\": \"Em", "[1, 2]"};
    for (const QByteArray& content : contents) {
        // The file is overwritten in place and closed before the store reads it, because buffered
        // bytes might otherwise still be missing. In the second round this replaces the good file
        // left by the save of "f".
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();

        // A new capture for each round keeps the messages of the first from satisfying the second.
        Platform::LogCapture log;
        EXPECT_TRUE(store.highlights(reader, QStringLiteral("Emma")).isEmpty()) << content.constData();
        EXPECT_EQ(ids(store.highlights(reader, QStringLiteral("Moby"))), QStringList({"m"}));
        ASSERT_FALSE(log.messages(QStringLiteral("zEREZed.Highlights")).isEmpty());
        EXPECT_TRUE(log.messages(QStringLiteral("zEREZed.Highlights")).front().contains(broken));

        ASSERT_EQ(store.save(reader, highlight(QStringLiteral("Emma"), QStringLiteral("f"), 1, 0)), std::nullopt);
        // The book starts afresh with "f"; the earlier "e" is gone from the list, since its file
        // had been overwritten.
        EXPECT_EQ(ids(store.highlights(reader, QStringLiteral("Emma"))), QStringList({"f"}));
        // The pattern finds the book's file and the names derived from it. By the second round the
        // copy from the first is there too, so the loop matches on exact bytes and has to find one
        // file for the current content.
        const QStringList aside = QDir(store.folder()).entryList({QFileInfo(broken).fileName() + "*"}, QDir::Files);
        QStringList keptAside;
        for (const QString& name : aside) {
            QFile kept(store.folder() + "/" + name);
            if (name != QFileInfo(broken).fileName() && kept.open(QIODevice::ReadOnly) && kept.readAll() == content) {
                keptAside << name;
            }
        }
        EXPECT_EQ(keptAside.size(), 1) << aside.join(' ').toStdString();
    }
}

// The highlight's own operations keep it in the store beside the reader's preferences.
TEST_F(HighlightStoreTest, HighlightsAreKeptBesideTheReadersPreferences) {
    // The standard store takes its folder from the place of this file, so the path has to be set
    // before the first highlight is kept. With prefs/defaults.dat the highlights go to
    // prefs/Highlights.
    Platform::UserDefaults::setStandardStorageFile(dir.filePath(QStringLiteral("prefs/defaults.dat")));
    ReaderConfiguration configuration(QStringLiteral("reader"), false);
    int calls = 0;
    const Highlight kept = highlight(QStringLiteral("Moby"), QStringLiteral("h"), 4, 0, QStringLiteral("note"));
    kept.persist(configuration, [&](const std::optional<QString>& error) {
        ++calls;
        EXPECT_FALSE(error);
    });
    // The count is checked right after the call, so the completion has to run before persist
    // returns, and exactly once.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(HighlightStore::standard().folder(), dir.filePath(QStringLiteral("prefs/Highlights")));
    // The last argument narrows the book's highlights to one page: 4 finds the highlight and 3
    // does not.
    EXPECT_EQ(ids(Highlight::allByBookId(configuration, QStringLiteral("Moby"), 4)), QStringList({"h"}));
    EXPECT_TRUE(Highlight::allByBookId(configuration, QStringLiteral("Moby"), 3).isEmpty());
    // Looking up by id needs no book. The pointer is asserted first because the next line
    // dereferences a second lookup.
    ASSERT_NE(Highlight::getById(configuration, QStringLiteral("h")), nullptr);
    EXPECT_EQ(Highlight::getById(configuration, QStringLiteral("h"))->noteForHighlight, QStringLiteral("note"));
    Highlight::removeById(configuration, QStringLiteral("h"));
    EXPECT_TRUE(Highlight::all(configuration).isEmpty());
}
