#pragma once

#include <Platform/UI/UIViewController.h>
#include <Platform/UI/UIWindowScene.h>

#include <memory>
#include <optional>
#include <vector>

namespace Fundrel {

/// Which window the user works in, read anew from the application object on each call.
/// Main thread only.

/// The first connected window scene whose key window is the desktop's main window (the
/// window with the focus); none when no scene qualifies.
std::shared_ptr<Platform::UIWindowScene> foregroundScene();
/// The key window of the foreground scene.
QWidget* foregroundKeyWindow();
/// The root view controller of that window.
std::shared_ptr<Platform::UIViewController> foregroundKeyViewController();
/// The windows of the foreground-active scenes, scene by scene.
std::vector<QWidget*> connectedForegroundWindows();
/// The windows of every connected window scene.
std::vector<QWidget*> connectedWindows();
/// The screen of the foreground scene.
std::optional<Platform::UIScreen> currentScreen();
/// The same as `foregroundKeyWindow`, and its safe-area insets (none without a key window).
QWidget* keyWindow();
std::optional<Platform::UIEdgeInsets> keyWindowSafeAreaInsets();

/// Asks to close the scene of the view's window; false (and nothing asked) when the view is
/// in no scene's window. True says only that the request was made.
bool closeSceneFor(const QWidget* view);
void close(const std::shared_ptr<Platform::UIWindowScene>& windowScene);
void close(const std::shared_ptr<Platform::UISceneSession>& sceneSession);
/// Does nothing (other builds show a debug banner).
void removeDebugBanner(Platform::UIViewController& viewController);

} // namespace Fundrel
