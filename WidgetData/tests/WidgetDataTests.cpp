/*
 * Exercises the whole path from a container folder through the file on disk to the decoded record,
 * and back. The fixture points the process-wide container override at a fresh temporary folder for
 * each test, so nothing touches the user's own data. Tables of cases cover what the reader accepts
 * and which error code each refusal gives; the later tests cover saving, including a failed save
 * and a container that does not exist yet. Because the override is shared by the process, these
 * tests must not run concurrently on several threads.
 */
#include <WidgetShared/AppGroup.h>
#include <WidgetShared/WidgetSynchronizer.h>

#include <Platform/Error.h>
#include <Platform/Files/FileErrors.h>
#include <Platform/Testing/FIFOOpens.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <limits>

#include <sys/stat.h>

using namespace WidgetShared;

namespace {

class ContainerTest : public ::testing::Test {
protected:
    void SetUp() override { setContainerOverride(m_dir.path()); }
    // Clears the override before the temporary folder is removed with the fixture, so that a later
    // test is not sent to a folder that is gone.
    void TearDown() override { setContainerOverride(std::nullopt); }
    QString jsonPath() const { return m_dir.filePath(QStringLiteral("widget.json")); }
    // Puts raw bytes in place without the synchronizer, so malformed content can be tested. The
    // file closes when the function returns, and the bytes are therefore on disk before a reader
    // opens it.
    void write(const QByteArray& bytes) const {
        QFile file(jsonPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A file that cannot be opened gives an empty array, the same as an empty file.
    QByteArray read() const {
        QFile file(jsonPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QTemporaryDir m_dir;
};

const char* kComic = R"({"identifier":"3f2a9c","filename":"orla1.cbz","cover":"file:///covers/orla1.jpg","comicName":"Orla","progress":0.65})";

// The comic under test comes second, after a good one, so a fault must be noticed past the first
// element and must fail the whole read.
QByteArray withComic(const QByteArray& comic) { return "{\"comics\":[" + QByteArray(kComic) + "," + comic + "]}"; }

TEST(AppGroupValues, raw_value_is_exact_and_case_sensitive) {
    EXPECT_EQ(rawValue(AppGroup::widget), QStringLiteral("group.es.tembrix.app.kaviro.readingNow"));
    EXPECT_EQ(appGroupFromRawValue(QStringLiteral("group.es.tembrix.app.kaviro.readingNow")), AppGroup::widget);
    // Differs from the accepted identifier only in the lower-case "n" of the last part.
    EXPECT_FALSE(appGroupFromRawValue(QStringLiteral("group.es.tembrix.app.kaviro.readingnow")));
}

TEST_F(ContainerTest, the_file_lies_in_the_container_root) {
    EXPECT_EQ(sharedWidgetJSON(AppGroup::widget)->toLocalFile(), QDir(m_dir.path()).filePath(QStringLiteral("widget.json")));
}

struct ReadCase {
    const char* name;
    QByteArray json;
    // When a code is set, the comic count below is not looked at and stays 0.
    std::optional<qint64> errorCode; // none: reads
    std::size_t comics = 0;
};

// GoogleTest finds this function by argument lookup and prints the case's name in its messages.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class WidgetJSONTable : public ContainerTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(WidgetJSONTable, reads_strictly) {
    const ReadCase& c = GetParam();
    write(c.json);
    try {
        const ReadingNowWidgetInfo info = WidgetSynchronizer().getLatestWidgetInfo();
        // Reports a case that should have failed but was read; no exception means the handler
        // below never runs.
        EXPECT_FALSE(c.errorCode) << "read although it should not";
        EXPECT_EQ(info.comics.size(), c.comics);
    } catch (const Platform::NSErrorException& error) {
        // Must be an ASSERT: it leaves the test before the empty optional is dereferenced two
        // lines further on.
        ASSERT_TRUE(c.errorCode) << error.error().localizedDescription().toStdString();
        EXPECT_EQ(error.error().domain(), Platform::NSCocoaErrorDomain);
        EXPECT_EQ(error.error().code(), *c.errorCode) << error.error().localizedDescription().toStdString();
    }
}

// Missing keys and nulls expect 4865, malformed content and wrong types 4864. The case names
// become part of the test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(WidgetJSON, WidgetJSONTable, ::testing::Values(
    ReadCase{"empty_list", R"({"comics":[]})", std::nullopt, 0},
    ReadCase{"two_comics", withComic(kComic), std::nullopt, 2},
    ReadCase{"extra_keys_anywhere", R"({"x":1,"comics":[{"progress":1,"comicName":"A","cover":"file:///c","filename":"f","identifier":"i","more":[null]}]})", std::nullopt, 1},
    ReadCase{"relative_cover_stays", R"({"comics":[{"identifier":"i","filename":"f","cover":"samples/orla1","comicName":"A","progress":0}]})", std::nullopt, 1},
    ReadCase{"escaped_slashes", R"({"comics":[{"identifier":"i","filename":"f","cover":"file:\/\/\/c","comicName":"A","progress":0}]})", std::nullopt, 1},
    ReadCase{"missing_comics", R"({})", 4865},
    ReadCase{"null_comics", R"({"comics":null})", 4865},
    ReadCase{"comics_not_an_array", R"({"comics":{}})", 4864},
    ReadCase{"missing_progress_in_second", withComic(R"({"identifier":"i","filename":"f","cover":"file:///c","comicName":"A"})"), 4865},
    ReadCase{"null_name", withComic(R"({"identifier":"i","filename":"f","cover":"file:///c","comicName":null,"progress":0})"), 4865},
    ReadCase{"progress_as_string", withComic(R"({"identifier":"i","filename":"f","cover":"file:///c","comicName":"A","progress":"0.5"})"), 4864},
    ReadCase{"number_for_identifier", withComic(R"({"identifier":1.5,"filename":"f","cover":"file:///c","comicName":"A","progress":0})"), 4864},
    ReadCase{"non_finite_progress", withComic(R"({"identifier":"i","filename":"f","cover":"file:///c","comicName":"A","progress":1e400})"), 4864},
    ReadCase{"cover_not_a_url", withComic(R"({"identifier":"i","filename":"f","cover":"http://[::1","comicName":"A","progress":0})"), 4864},
    ReadCase{"not_json", "comics", 4864},
    ReadCase{"root_not_object", "[]", 4864}
), [](const auto& info) { return std::string(info.param.name); });

// Two of the values, -0.5 and 1.7, lie outside 0 to 1: a reader that clamped or refused them would
// fail here.
TEST_F(ContainerTest, progress_is_read_unchanged) {
    write(R"({"comics":[{"identifier":"a","filename":"f","cover":"file:///c","comicName":"A","progress":1},)"
          R"({"identifier":"b","filename":"f","cover":"file:///c","comicName":"B","progress":-0.5},)"
          R"({"identifier":"c","filename":"f","cover":"file:///c","comicName":"C","progress":1.7}]})");
    const auto info = WidgetSynchronizer().getLatestWidgetInfo();
    ASSERT_EQ(info.comics.size(), 3u);
    EXPECT_EQ(info.comics[0].progress, 1.0);
    EXPECT_EQ(info.comics[1].progress, -0.5);
    EXPECT_EQ(info.comics[2].progress, 1.7);
}

TEST_F(ContainerTest, a_missing_file_is_the_platform_read_error) {
    try {
        WidgetSynchronizer().getLatestWidgetInfo();
        // Without this line a read that threw nothing would pass.
        FAIL() << "read a missing file";
    } catch (const Platform::NSErrorException& error) {
        EXPECT_TRUE(Platform::isNoSuchFileError(error.error()));
    }
}

// "widget.json" is outside input: only a regular file of a bounded size is read. A FIFO
// would hold the reader until a writer came, a link to /dev/zero would read without end;
// neither is opened. The FIFO's writing end is held open by a counter, so that a reader
// that opens it anyway ends (and is counted) instead of hanging.
TEST_F(ContainerTest, only_a_regular_file_of_a_bounded_size_is_read) {
    // An ASSERT in this lambda, as in those of the table, leaves only the lambda and not the test.
    const auto writeFile = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    };
    // Valid JSON, so that only the size refuses it.
    const auto padded = [](qint64 size) {
        // Leading spaces are legal JSON whitespace. The text itself has 13 characters, so a size
        // of 1048577 takes 1048564 spaces in front of it.
        const QByteArray empty = R"({"comics":[]})";
        return QByteArray(size - empty.size(), ' ') + empty;
    };
    struct Case {
        const char* name;
        // Creates the entry at the given path, whatever its kind; the loop has already made the
        // folder around it.
        std::function<void(const QString& path)> make;
        std::optional<qint64> errorCode; // none: reads
        QString named;                   // in the error's description
        std::size_t comics = 0;          // when it reads
    };
    const Case cases[] = {
        {"fifo", [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
         Platform::NSFileReadUnknownError, QStringLiteral("a FIFO, not a regular file")},
        {"link to /dev/zero", [](const QString& path) { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path)); },
         Platform::NSFileReadUnknownError, QStringLiteral("a device, not a regular file")},
        {"folder", [](const QString& path) { ASSERT_TRUE(QDir().mkdir(path)); }, Platform::NSFileReadUnknownError,
         QStringLiteral("a folder, not a regular file")},
        {"one byte over the bound",
         [&](const QString& path) { writeFile(path, padded(WidgetSynchronizer::maximumFileSize + 1)); },
         Platform::NSFileReadTooLargeError, QStringLiteral("larger than 1048576 bytes")},
        {"at the bound", [&](const QString& path) { writeFile(path, padded(WidgetSynchronizer::maximumFileSize)); },
         std::nullopt, {}},
        {"link to a regular file",
         [&](const QString& path) {
             // The target lies beside the link under another name, so the reader reaches it only
             // by following "widget.json".
             const QString target = path + QStringLiteral(".target");
             writeFile(target, "{\"comics\":[" + QByteArray(kComic) + "]}");
             ASSERT_TRUE(QFile::link(target, path));
         },
         std::nullopt, {}, 1},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own numbered folder, since a FIFO, link or folder left by one case
        // would be in the way of the next.
        const QString container = m_dir.filePath(QString::number(index++));
        ASSERT_TRUE(QDir().mkpath(container));
        setContainerOverride(container);
        const QString path = QDir(container).filePath(QStringLiteral("widget.json"));
        c.make(path);
        struct stat status {};
        // lstat looks at the entry itself and does not follow links, so a link to a device is not
        // mistaken for the device. It also stops the test when the case failed to create its
        // entry.
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0);
        std::optional<Platform::Testing::FIFOOpens> fifoOpens;
        // The counter has to be in place before the read below, and only a FIFO needs one.
        if (S_ISFIFO(status.st_mode)) fifoOpens.emplace(path);
        try {
            const ReadingNowWidgetInfo info = WidgetSynchronizer().getLatestWidgetInfo();
            EXPECT_FALSE(c.errorCode) << "read although it should not";
            EXPECT_EQ(info.comics.size(), c.comics);
        } catch (const Platform::NSErrorException& error) {
            const QString description = error.error().localizedDescription();
            // Guards the dereference of the code below, and shows the description when a case that
            // should read was refused.
            ASSERT_TRUE(c.errorCode) << description.toStdString();
            EXPECT_EQ(error.error().domain(), Platform::NSCocoaErrorDomain);
            EXPECT_EQ(error.error().code(), *c.errorCode) << description.toStdString();
            EXPECT_TRUE(description.contains(c.named)) << description.toStdString();
            // The message must name the file as well as the reason, so that the user of the error
            // can tell which path was refused.
            EXPECT_TRUE(description.contains(path)) << description.toStdString();
        }
        if (fifoOpens) {
            EXPECT_EQ(fifoOpens->stop(), 0) << "the FIFO was opened";
        }
    }
}

TEST_F(ContainerTest, a_saved_record_reads_back_the_same_and_is_compact) {
    // The first comic carries the characters most likely to be damaged: a slash, "?", "#" and "%"
    // in the identifier, quotes and non-ASCII letters in the name, and an encoded space in the
    // cover.
    const ReadingNowWidgetInfo info{{
        {QStringLiteral("id/1?#%"), QStringLiteral("a b.cbz"), QUrl(QStringLiteral("file:///covers/a%20b.jpg")), QStringLiteral("Ünïcode \"quoted\""), 0.25},
        {QStringLiteral("2"), QStringLiteral("b.cbz"), QUrl(QStringLiteral("https://example.org/c.png")), QStringLiteral("B"), 1},
    }};
    WidgetSynchronizer().saveLatestWidgetInfo(info);
    const QByteArray bytes = read();
    EXPECT_FALSE(bytes.contains('\n'));
    // The escaped slashes are checked in the raw bytes, because decoding turns "\/" back into "/"
    // and would hide a difference.
    EXPECT_TRUE(bytes.startsWith(R"({"comics":[{"identifier":"id\/1?#%","filename":"a b.cbz","cover":"file:\/\/\/covers\/a%20b.jpg")"))
        << bytes.toStdString();
    const auto back = WidgetSynchronizer().getLatestWidgetInfo();
    ASSERT_EQ(back.comics.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(back.comics[i].identifier, info.comics[i].identifier);
        EXPECT_EQ(back.comics[i].filename, info.comics[i].filename);
        EXPECT_EQ(back.comics[i].cover, info.comics[i].cover);
        EXPECT_EQ(back.comics[i].comicName, info.comics[i].comicName);
        // Exact comparison works because 0.25 and 1 have exact binary forms.
        EXPECT_EQ(back.comics[i].progress, info.comics[i].progress);
    }
    // A second save replaces the first.
    WidgetSynchronizer().saveLatestWidgetInfo({{info.comics[1]}});
    // The second record is shorter than the first, so bytes left over from the old file would
    // break the parse or change the count.
    EXPECT_EQ(WidgetSynchronizer().getLatestWidgetInfo().comics.size(), 1u);
}

TEST_F(ContainerTest, a_record_that_cannot_be_encoded_keeps_the_previous_file) {
    write(withComic(kComic));
    const QByteArray before = read();
    // Both NaN and infinity are tried, as a check for just one of them would let the other
    // through.
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        ReadingNowWidgetInfo info{{{QStringLiteral("x"), QStringLiteral("x"), QUrl(QStringLiteral("file:///x")), QStringLiteral("x"), bad}}};
        try {
            WidgetSynchronizer().saveLatestWidgetInfo(info);
            // FAIL leaves the test at once, so the comparison with the previous bytes is made only
            // after a refused save.
            FAIL() << "encoded a non-finite progress";
        } catch (const Platform::NSErrorException& error) {
            EXPECT_EQ(error.error().code(), 4866);
        }
        // Compares byte for byte: the failed save must neither truncate nor rewrite the file.
        EXPECT_EQ(read(), before);
    }
}

TEST_F(ContainerTest, saving_creates_a_missing_container) {
    // Both "new" and "group" are missing, so the save has to create the parent folder too.
    setContainerOverride(QDir(m_dir.path()).filePath(QStringLiteral("new/group")));
    WidgetSynchronizer().saveLatestWidgetInfo({});
    // Reading through the same override shows that the file was written in the new folder, and
    // that an empty list is a valid record.
    EXPECT_EQ(WidgetSynchronizer().getLatestWidgetInfo().comics.size(), 0u);
}

} // namespace
