/*
 * Exercises ComicExtension::optimistic, which tries an opening operation with the format an
 * extension names and then with the other formats until one succeeds. Opener plays the operation:
 * it fails for formats outside succeedsFor and records its attempts, so the tests can compare the
 * exact order. They also check what is logged and which error comes out when nothing opens.
 */
#include <ComicFileFormats/ComicExtension.h>

#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/LogCapture.h>

#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>

using namespace ComicFileFormats;

namespace {

// The message is the case name of the format that failed, which lets a test tell whose error came
// out.
struct OpenFailed : std::runtime_error {
    explicit OpenFailed(const QString& format) : std::runtime_error(format.toStdString()) {}
};

/// An opening operation that succeeds only for the given formats, recording its attempts.
struct Opener {
    QSet<QString> succeedsFor;
    QStringList attempts;

    int open(const QString& extension) {
        // Blocks until the whole chain of attempts has ended, so the captured this stays valid
        // while the operation runs.
        return Platform::blockingWait(ComicExtension::optimistic(extension, [this](ComicExtension format) -> Platform::Async<int> {
            // Recorded before the check, so that failed attempts are listed too.
            attempts << format.caseName();
            if (!succeedsFor.contains(format.caseName())) {
                throw OpenFailed(format.caseName());
            }
            co_return int(format.value());
        }));
    }
};

const QString category = QStringLiteral("ComicFileFormats.ComicExtension");

} // namespace

TEST(OptimisticFallback, OwnFormatThatOpensIsTheOnlyAttemptAndLogsNothing) {
    Platform::LogCapture log;
    // Opener goes by case names such as CBZ or sevenZ, while open takes an extension such as cbz.
    Opener opener{{"CBZ"}, {}};
    EXPECT_EQ(opener.open("cbz"), ComicExtension::CBZ);
    EXPECT_EQ(opener.attempts, QStringList({"CBZ"}));
    EXPECT_TRUE(log.messages(category).isEmpty());
}

TEST(OptimisticFallback, FallsBackInDeclarationOrderAndLogsTheFormatThatOpened) {
    Platform::LogCapture log;
    Opener opener{{"ZIP"}, {}};
    EXPECT_EQ(opener.open("cbz"), ComicExtension::ZIP);
    // CBZ comes first because the extension names it; the others follow from the start of the
    // declaration order, and CBZ is not tried a second time.
    EXPECT_EQ(opener.attempts, QStringList({"CBZ", "CBR", "RAR", "ZIP"}));
    EXPECT_EQ(log.messages(category), QStringList({"File is not a ComicExtension file. Falling back to ZIP"}));
    // Three attempts failed before ZIP opened, yet there is a single entry: the failures
    // themselves are not logged.
    ASSERT_EQ(log.entries().size(), 1);
    EXPECT_EQ(log.entries().first().level, Platform::LogLevel::Info);

    Opener epub{{"ePUB"}, {}};
    EXPECT_EQ(epub.open("pdf"), ComicExtension::ePUB);
    EXPECT_EQ(epub.attempts, QStringList({"PDF", "CBR", "RAR", "CBZ", "ZIP", "sevenZ", "CB7", "ePUB"}));
    EXPECT_EQ(log.messages(category).last(), "File is not a ComicExtension file. Falling back to ePUB");
}

TEST(OptimisticFallback, WhenEveryFormatFailsTheFirstErrorIsThrown) {
    const QStringList everyFormat{"CBR", "RAR", "CBZ", "ZIP", "sevenZ", "CB7", "PDF", "ePUB"};

    Opener own;
    try {
        own.open("cbz");
        ADD_FAILURE() << "no error";
    } catch (const OpenFailed& error) {
        // The error of the first attempt comes out, not that of ePUB, the last one tried.
        EXPECT_STREQ(error.what(), "CBZ");
    }
    EXPECT_EQ(own.attempts, QStringList({"CBZ", "CBR", "RAR", "ZIP", "sevenZ", "CB7", "PDF", "ePUB"}));

    struct Case {
        const char* extension;
        ComicExtensionError expected;
    };
    // With no format to start from, the first error concerns the extension itself, and it wins
    // over the OpenFailed errors of all eight attempts.
    const Case cases[] = {{"", ComicExtensionError::missingExtension()},
                          {"jpg", ComicExtensionError::invalidExtension("jpg")}};
    for (const Case& c : cases) {
        Opener none;
        try {
            none.open(QString::fromLatin1(c.extension));
            ADD_FAILURE() << "no error for " << c.extension;
        } catch (const ComicExtensionError& error) {
            EXPECT_EQ(error, c.expected) << c.extension;
        }
        EXPECT_EQ(none.attempts, everyFormat) << c.extension;
    }
}

TEST(OptimisticFallback, ExtensionThatNamesNoFormatStillFindsOneThatOpens) {
    Opener opener{{"sevenZ"}, {}};
    EXPECT_EQ(opener.open(""), ComicExtension::sevenZ);
    // Nothing is moved to the front here, so sevenZ is reached fifth, at its declared place.
    EXPECT_EQ(opener.attempts, QStringList({"CBR", "RAR", "CBZ", "ZIP", "sevenZ"}));
}
