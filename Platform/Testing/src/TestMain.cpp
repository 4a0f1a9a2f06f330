#include <Platform/Testing/BeforeApplication.h>

#include <Platform/Concurrency/ThreadPool.h>

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <chrono>
#include <utility>
#include <thread>

namespace {

// The temporary folder of one run of a test program: a new folder in TMPDIR (or /tmp) that
// TMPDIR names while the tests run, removed with all it holds as the program ends. What the
// tests and the code under them write there by fixed names (Qt's runtime folder, the reader's
// extraction root) or leave behind (a death test's folders) then goes with the run, and what
// another run or user left in the temporary folder is never in its way.
class RunTemporaryFolder {
public:
    explicit RunTemporaryFolder(const char* program)
        : m_folder(QDir::tempPath() + u'/' + QFileInfo(QFile::decodeName(program)).fileName() +
                   QStringLiteral("-XXXXXX")) {
        if (m_folder.isValid()) {
            qputenv("TMPDIR", QFile::encodeName(m_folder.path()));
            // Without a session (a root shell, ssh without logind, a chroot) Qt would say on
            // every start that it picks a runtime folder of its own; the run's folder is one,
            // private to the user (0700) and gone with the run.
            if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
                qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_folder.path()));
            }
            moveHomeInto(m_folder.path());
        }
    }

private:
    // What the tests and the code under them keep in the user's folders (Qt's file dialogs
    // their history, the defaults their settings, caches) goes into a home of the run's own:
    // a run writes nothing into the user's.
    static void moveHomeInto(const QString& folder) {
        const QString home = folder + QStringLiteral("/home");
        if (!QDir().mkdir(home)) {
            return;
        }
        const std::pair<const char*, const char*> variables[] = {
            {"HOME", ""},
            {"XDG_CONFIG_HOME", "/.config"},
            {"XDG_DATA_HOME", "/.local/share"},
            {"XDG_CACHE_HOME", "/.cache"},
            {"XDG_STATE_HOME", "/.local/state"},
        };
        for (const auto& [name, below] : variables) {
            qputenv(name, QFile::encodeName(home + QLatin1String(below)));
        }
    }

    QTemporaryDir m_folder;
};

} // namespace

int main(int argc, char** argv) {
    // Made first, so that it goes last: after the application and what the tests left.
    const RunTemporaryFolder temporaryFolder(argc > 0 ? argv[0] : "tests");
    // Tests run without a display, and web views run as root inside the test sandbox.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS")) {
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    }
    Platform::Testing::runBeforeApplication();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (!GTEST_FLAG_GET(list_tests)) { // listing the tests starts nothing
        Platform::Testing::runAfterApplication();
    }
    const int result = RUN_ALL_TESTS();
    // Run what the tests left queued for the main thread while the application still lives:
    // jobs destroyed along with the application would destroy widgets under Qt's own lock.
    for (int round = 0; round < 10; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    // A task whose result a test has already read may still be ending on the pool, destroying
    // what its frame held (a document of a library whose own globals go as the process
    // exits): the process ends once the pool has nothing left to run, or after a minute.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!Platform::ThreadPool::shared().isIdle() && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return result;
}
