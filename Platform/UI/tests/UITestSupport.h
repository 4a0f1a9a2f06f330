#pragma once

#include <Platform/UI/UIViewController.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QStringList>
#include <QWidget>

#include <cstdlib>
#include <string>
#include <vector>

namespace UITest {

/// Runs the main queue until `done` holds; false after a minute (the limit only ends a failing
/// test: a loaded machine must not fail a good one).
template <class Predicate>
bool runMainQueueUntil(Predicate done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 60000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

/// Runs what the main queue holds now (and what that queues in turn, a few levels deep).
inline void runMainQueue() {
    for (int turn = 0; turn < 5; ++turn) {
        QCoreApplication::processEvents();
    }
}

/// Collects the warnings logged while it lives (and keeps them out of the test output).
class WarningCapture {
public:
    WarningCapture() { m_previous = qInstallMessageHandler(&WarningCapture::handle); }
    ~WarningCapture() { qInstallMessageHandler(m_previous); }
    WarningCapture(const WarningCapture&) = delete;
    WarningCapture& operator=(const WarningCapture&) = delete;

    static QStringList& messages() {
        static QStringList captured;
        return captured;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtWarningMsg) {
            messages().append(message);
        }
    }

    QtMessageHandler m_previous;
};

/// A view controller that records its notices.
struct Probe : Platform::UIViewController {
    int loads = 0;
    int appearances = 0;
    int disappearances = 0;
    std::vector<std::string> notices;

    void viewDidLoad() override { ++loads; }
    void viewWillAppear(bool) override { notices.push_back("willAppear"); }
    void viewDidAppear(bool) override {
        ++appearances;
        notices.push_back("didAppear");
    }
    void viewWillDisappear(bool) override { notices.push_back("willDisappear"); }
    void viewDidDisappear(bool) override {
        ++disappearances;
        notices.push_back("didDisappear");
    }
    void willMove(UIViewController* parent) override { notices.push_back(parent ? "willMove" : "willMove(null)"); }
    void didMove(UIViewController* parent) override { notices.push_back(parent ? "didMove" : "didMove(null)"); }
};

/// What `view` draws over `background`, at its size. Written to KAVIRO_TEST_PNG_DIR as
/// `<name>.png` when that is set, for a person to look at.
inline QImage drawn(QWidget* view, const QString& name, QColor background = Qt::white) {
    QImage image(view->size(), QImage::Format_ARGB32);
    image.fill(background);
    view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    if (const QByteArray folder = qgetenv("KAVIRO_TEST_PNG_DIR"); !folder.isEmpty()) {
        image.save(QDir(QString::fromLocal8Bit(folder)).filePath(name + QStringLiteral(".png")));
    }
    return image;
}

/// Pixels of `image` whose colour is near `colour` (each channel within 40).
inline int countNear(const QImage& image, QColor colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor at = image.pixelColor(x, y);
            if (std::abs(at.red() - colour.red()) < 40 && std::abs(at.green() - colour.green()) < 40 &&
                std::abs(at.blue() - colour.blue()) < 40) {
                ++count;
            }
        }
    }
    return count;
}

/// Shows `controller`'s view as an on-screen window (of the offscreen platform).
inline QWidget* showAsWindow(Platform::UIViewController& controller) {
    QWidget* view = controller.view();
    view->resize(320, 240);
    view->show();
    return view;
}

} // namespace UITest
