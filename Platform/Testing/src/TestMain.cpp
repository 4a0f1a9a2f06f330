#include <Platform/Testing/BeforeApplication.h>

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QtGlobal>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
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
    Platform::Testing::runAfterApplication();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Run what the tests left queued for the main thread while the application still lives:
    // jobs destroyed along with the application would destroy widgets under Qt's own lock.
    for (int round = 0; round < 10; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return result;
}
