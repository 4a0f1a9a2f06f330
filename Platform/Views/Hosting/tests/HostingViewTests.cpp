/*
 * Drives a HostingView through sent mouse events, its current layout and grabbed pixels, without
 * showing it as a window. One test covers clicks on a button and a link, the other the change from
 * a placeholder to a loaded picture.
 */
#include <Platform/Views/AsyncImage.h>
#include <Platform/Views/HostingView.h>

#include <Platform/Concurrency/Testing.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTemporaryDir>

using namespace Platform::Views;

namespace {

// A release alone is enough because HostingView acts on mouseReleaseEvent. sendEvent returns after
// the handler has run, so callers can check the result at once.
void clickAt(QWidget& widget, QPointF point) {
    QMouseEvent release(QEvent::MouseButtonRelease, point, widget.mapToGlobal(point), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &release);
}

TEST(HostingView, a_click_runs_the_button_under_it_or_opens_the_link) {
    int taps = 0;
    QUrl opened;
    HostingView view(HStack({.spacing = 0}, {Button(Color(Qt::red), [&taps] { ++taps; }),
                                             Link(QUrl(QStringLiteral("x:/y")), Color(Qt::blue))}));
    EnvironmentValues env;
    env.openURL = [&opened](const QUrl& url) { opened = url; };
    view.setEnvironment(env);
    // With no spacing the two colours share the width, 50 points each, so x = 25 hits the button
    // and x = 75 the link.
    view.resize(100, 20);
    clickAt(view, {25, 10});
    EXPECT_EQ(taps, 1);
    clickAt(view, {75, 10});
    EXPECT_EQ(opened, QUrl(QStringLiteral("x:/y")));
    EXPECT_EQ(view.grab().toImage().pixelColor(10, 10), QColor(Qt::red));
}

TEST(HostingView, draws_again_when_an_asynchronous_image_has_loaded) {
    QTemporaryDir dir;
    QImage green(4, 4, QImage::Format_RGB32);
    green.fill(Qt::green);
    const QString path = dir.filePath(QStringLiteral("g.png"));
    ASSERT_TRUE(green.save(path));
    HostingView view(AsyncImage(QUrl::fromLocalFile(path), [](const AsyncImagePhase& phase) {
        return phase.kind == AsyncImagePhase::Kind::success ? Image(phase.image).resizable().tag(QStringLiteral("loaded"))
                                                            : Color(Qt::gray);
    }));
    view.resize(40, 40);
    // This first layout starts the load, so the grey placeholder is still shown. When the load
    // ends, the state change marks the layout dirty and a later currentLayout finds the tagged
    // image.
    EXPECT_FALSE(view.currentLayout().find(QStringLiteral("loaded")));
    EXPECT_TRUE(Platform::Testing::eventually([&] { return view.currentLayout().find(QStringLiteral("loaded")) != nullptr; }));
    EXPECT_EQ(view.grab().toImage().pixelColor(20, 20), QColor(Qt::green));
}

} // namespace
