#pragma once

#include <Platform/UI/UIDevice.h>
#include <Platform/UI/UIGeometry.h>

#include <QPointer>
#include <QRectF>
#include <QScreen>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <map>
#include <memory>
#include <vector>

namespace Platform {

class UIViewController;

/// A display: its bounds in points and its scale (pixels per point).
class UIScreen {
public:
    explicit UIScreen(QScreen* screen) : m_screen(screen) {}
    /// The primary screen.
    static UIScreen main();
    QScreen* screen() const { return m_screen; }
    QRectF bounds() const;
    double scale() const;
    bool operator==(const UIScreen& other) const { return m_screen == other.m_screen; }

private:
    QPointer<QScreen> m_screen;
};

enum class UISceneActivationState { unattached = -1, foregroundActive = 0, foregroundInactive = 1, background = 2 };

class UIWindowScene;

/// The session of a scene: what a request to close it names.
class UISceneSession {
public:
    explicit UISceneSession(QString identifier) : m_identifier(std::move(identifier)) {}
    const QString& persistentIdentifier() const { return m_identifier; }
    std::shared_ptr<UIWindowScene> scene() const { return m_scene.lock(); }

private:
    friend class UIApplication;
    QString m_identifier;
    std::weak_ptr<UIWindowScene> m_scene;
};

/// A window scene: one top-level window of the application (a desktop window), connected
/// while that window exists. Its key window is that window while it is shown.
class UIWindowScene {
public:
    explicit UIWindowScene(QWidget* window);

    QWidget* window() const { return m_window; }
    /// The window when it is shown, else null.
    QWidget* keyWindow() const;
    /// The scene's windows: its window.
    std::vector<QWidget*> windows() const;
    /// Foreground-active when shown and not minimised (inactive when another application
    /// has the focus), background when minimised or hidden.
    UISceneActivationState activationState() const;
    /// The screen the window is on.
    UIScreen screen() const;
    /// Landscape (right) when the window is wider than tall, else portrait.
    UIInterfaceOrientation interfaceOrientation() const;
    const std::shared_ptr<UISceneSession>& session() const { return m_session; }

    /// The scene's own values of traits defined outside the layer, which the trait
    /// collections of its views carry. Setting one to another value redraws the window, so
    /// that colours resolved from traits are resolved again; an invalid value removes it.
    const std::map<QString, QVariant>& traitOverrides() const { return m_traitOverrides; }
    void setTraitOverride(const QString& name, const QVariant& value);

private:
    friend class UIApplication;
    QPointer<QWidget> m_window;
    std::map<QString, QVariant> m_traitOverrides;
    std::shared_ptr<UISceneSession> m_session;
};

/// Options of a scene-destruction request; the dismissal animation is accepted and ignored.
struct UIWindowSceneDestructionRequestOptions {
    enum class DismissalAnimation { standard = 1, commit = 2, decline = 3 };
    DismissalAnimation windowDismissalAnimation = DismissalAnimation::standard;
};

/// The application object: its connected scenes and the requests made to it. Main thread.
class UIApplication {
public:
    static UIApplication& shared();

    /// Makes `window` a scene of the application (no-op when it is one already) and gives
    /// that scene. The scene is disconnected when the window is destroyed.
    std::shared_ptr<UIWindowScene> connectScene(QWidget* window);
    /// The connected scenes, in the order they were connected.
    std::vector<std::shared_ptr<UIWindowScene>> connectedScenes();
    /// The scene of `window`, null when it is none.
    std::shared_ptr<UIWindowScene> sceneOf(const QWidget* window);
    /// Whether `window` is the desktop's main window: the one with the focus.
    bool isMainWindow(const QWidget* window) const;
    /// Closes the window of the session's scene from the main queue (nothing when gone).
    void requestSceneSessionDestruction(const std::shared_ptr<UISceneSession>& session,
                                        UIWindowSceneDestructionRequestOptions options = {});

private:
    UIApplication() = default;
    std::vector<std::shared_ptr<UIWindowScene>> m_scenes;
    int m_sessions = 0;
};

/// The view controller whose root view is `view`, null when none.
std::shared_ptr<UIViewController> viewControllerOf(const QWidget* view);

} // namespace Platform
