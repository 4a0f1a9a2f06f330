/*
 * Finds the application's scenes, windows and screen, and asks for scenes to be closed. The
 * lookups for the key window, its controller, its insets and the screen all start from
 * foregroundScene, so they agree on which scene is meant.
 */
#include <Fundrel/WindowScenes.h>

#include <Platform/UI/UIView.h>

namespace Fundrel {

using Platform::UIApplication;

// Picks the first scene whose key window is the application's main window, without looking at the
// activation state. Returns null if there is none.
std::shared_ptr<Platform::UIWindowScene> foregroundScene() {
    UIApplication& application = UIApplication::shared();
    for (const auto& scene : application.connectedScenes()) {
        QWidget* key = scene->keyWindow();
        if (key && application.isMainWindow(key)) {
            return scene;
        }
    }
    return nullptr;
}

QWidget* foregroundKeyWindow() {
    const auto scene = foregroundScene();
    return scene ? scene->keyWindow() : nullptr;
}

std::shared_ptr<Platform::UIViewController> foregroundKeyViewController() {
    return Platform::viewControllerOf(foregroundKeyWindow());
}

// Goes by activation state instead, so it can gather windows from several scenes.
std::vector<QWidget*> connectedForegroundWindows() {
    std::vector<QWidget*> windows;
    for (const auto& scene : UIApplication::shared().connectedScenes()) {
        if (scene->activationState() == Platform::UISceneActivationState::foregroundActive) {
            const auto own = scene->windows();
            windows.insert(windows.end(), own.begin(), own.end());
        }
    }
    return windows;
}

std::vector<QWidget*> connectedWindows() {
    std::vector<QWidget*> windows;
    for (const auto& scene : UIApplication::shared().connectedScenes()) {
        const auto own = scene->windows();
        windows.insert(windows.end(), own.begin(), own.end());
    }
    return windows;
}

// Gives nullopt rather than some default screen when no scene qualifies.
std::optional<Platform::UIScreen> currentScreen() {
    const auto scene = foregroundScene();
    return scene ? std::optional(scene->screen()) : std::nullopt;
}

QWidget* keyWindow() {
    return foregroundKeyWindow();
}

std::optional<Platform::UIEdgeInsets> keyWindowSafeAreaInsets() {
    QWidget* window = keyWindow();
    return window ? std::optional(Platform::safeAreaInsets(window)) : std::nullopt;
}

// True means that the destruction was requested, not that the scene is already gone. A null view,
// or a window without a scene, gives false.
bool closeSceneFor(const QWidget* view) {
    if (!view) {
        return false;
    }
    const auto scene = UIApplication::shared().sceneOf(view->window());
    if (!scene) {
        return false;
    }
    UIApplication::shared().requestSceneSessionDestruction(scene->session());
    return true;
}

// A null scene is ignored.
void close(const std::shared_ptr<Platform::UIWindowScene>& windowScene) {
    if (windowScene) {
        UIApplication::shared().requestSceneSessionDestruction(windowScene->session());
    }
}

void close(const std::shared_ptr<Platform::UISceneSession>& sceneSession) {
    UIApplication::shared().requestSceneSessionDestruction(sceneSession);
}

void removeDebugBanner(Platform::UIViewController&) {}

} // namespace Fundrel
