/*
 * Connects widgets as window scenes to the shared application and checks which scene, window and
 * controller count as being in front. The answer follows from the active window and from whether
 * it is visible, so the tests show, connect and activate windows before asking. Closing a scene is
 * checked in two steps, because the request is accepted at once and carried out from the main
 * queue.
 */
#include <Fundrel/WindowScenes.h>

#include <Platform/UI/UIView.h>

#include <QApplication>

#include <gtest/gtest.h>

using namespace Fundrel;
using Platform::UIApplication;

namespace {
// Runs a fixed number of turns, so that work posted by an earlier turn is handled too.
void runMainQueue() {
    for (int turn = 0; turn < 5; ++turn) {
        QCoreApplication::processEvents();
    }
}
} // namespace

// Relies on no scene being connected to the shared application when it runs.
TEST(WindowScenes, NothingConnectedGivesNoAnswers) {
    EXPECT_EQ(foregroundScene(), nullptr);
    EXPECT_EQ(foregroundKeyWindow(), nullptr);
    EXPECT_EQ(foregroundKeyViewController(), nullptr);
    EXPECT_FALSE(currentScreen().has_value());
    EXPECT_FALSE(keyWindowSafeAreaInsets().has_value());
    EXPECT_TRUE(connectedWindows().empty());
    EXPECT_TRUE(connectedForegroundWindows().empty());
}

TEST(WindowScenes, TheForegroundSceneIsTheOneWhoseWindowHasTheFocus) {
    auto controller = std::make_shared<Platform::UIViewController>();
    QWidget* second = controller->view();
    QWidget first;
    for (QWidget* window : {&first, second}) {
        window->resize(300, 200);
        window->show();
        UIApplication::shared().connectScene(window);
    }
    Platform::setSafeAreaInsets(second, {1, 2, 3, 4});
    QApplication::setActiveWindow(second);
    const auto scene = foregroundScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->window(), second);
    EXPECT_EQ(foregroundKeyWindow(), second);
    EXPECT_EQ(foregroundKeyViewController(), controller);
    EXPECT_EQ(currentScreen(), scene->screen());
    EXPECT_EQ(keyWindowSafeAreaInsets(), (Platform::UIEdgeInsets{1, 2, 3, 4}));
    EXPECT_EQ(connectedWindows(), (std::vector<QWidget*>{&first, second}));

    // A scene without a key window (its window hidden) is never the foreground one, and a
    // scene in the background lists its window only among all connected windows.
    second->hide();
    EXPECT_EQ(foregroundScene(), nullptr);
    // Focus moves to the window that is still visible. The hidden one drops out of the foreground
    // list but stays connected, so the full list keeps 2 entries.
    QApplication::setActiveWindow(&first);
    EXPECT_EQ(connectedForegroundWindows(), (std::vector<QWidget*>{&first}));
    EXPECT_EQ(connectedWindows().size(), 2u);
    controller.reset();
}

TEST(WindowScenes, ClosingASceneClosesItsWindowFromTheMainQueue) {
    QWidget window;
    auto* inside = new QWidget(&window);
    window.show();
    QWidget loose;
    EXPECT_FALSE(closeSceneFor(&loose)) << "not a scene's window";
    EXPECT_FALSE(closeSceneFor(nullptr));
    UIApplication::shared().connectScene(&window);
    // Any widget inside the window will do to find its scene. True means the request was accepted;
    // the window stays visible until the queue runs.
    EXPECT_TRUE(closeSceneFor(inside));
    EXPECT_TRUE(window.isVisible());
    runMainQueue();
    EXPECT_FALSE(window.isVisible());
}
