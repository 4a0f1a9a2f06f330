/*
 * Presents top-level Qt windows as scenes and answers questions about their state, screen and
 * orientation from the live widget. The single UIApplication owns the list of scenes:
 * connectScene() adds to it, and connectedScenes() drops those whose window is gone before
 * sceneOf() searches it. viewControllerOf() goes the other way, from a root view to its
 * controller.
 */
#include <Platform/UI/UIWindowScene.h>
#include <Platform/UI/UIViewController.h>

#include "ViewEvents.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>

namespace Platform {

UIScreen UIScreen::main() {
    return UIScreen(QGuiApplication::primaryScreen());
}

QRectF UIScreen::bounds() const {
    return m_screen ? QRectF(QPointF(0, 0), QSizeF(m_screen->size())) : QRectF();
}

double UIScreen::scale() const {
    return m_screen ? m_screen->devicePixelRatio() : 1.0;
}

UIWindowScene::UIWindowScene(QWidget* window) : m_window(window) {}

QWidget* UIWindowScene::keyWindow() const {
    return m_window && m_window->isVisible() ? m_window.data() : nullptr;
}

void UIWindowScene::setTraitOverride(const QString& name, const QVariant& value) {
    const auto found = m_traitOverrides.find(name);
    const QVariant previous = found == m_traitOverrides.end() ? QVariant() : found->second;
    if (previous == value && previous.isValid() == value.isValid()) {
        return;
    }
    // An invalid value removes the override, so a later change starts from an invalid previous
    // value again.
    if (value.isValid()) {
        m_traitOverrides[name] = value;
    } else {
        m_traitOverrides.erase(name);
    }
    if (m_window) {
        m_window->update();
        for (QWidget* child : m_window->findChildren<QWidget*>()) {
            child->update();
        }
    }
}

std::vector<QWidget*> UIWindowScene::windows() const {
    if (!m_window) {
        return {};
    }
    return {m_window.data()};
}

UISceneActivationState UIWindowScene::activationState() const {
    if (!m_window) {
        return UISceneActivationState::unattached;
    }
    if (!m_window->isVisible() || m_window->isMinimized()) {
        return UISceneActivationState::background;
    }
    // An inactive window still counts as active while the application is; foregroundInactive needs
    // both tests to fail.
    const bool active = m_window->isActiveWindow() || QGuiApplication::applicationState() == Qt::ApplicationActive;
    return active ? UISceneActivationState::foregroundActive : UISceneActivationState::foregroundInactive;
}

UIScreen UIWindowScene::screen() const {
    return UIScreen(m_window ? m_window->screen() : QGuiApplication::primaryScreen());
}

UIInterfaceOrientation UIWindowScene::interfaceOrientation() const {
    if (!m_window) {
        return UIInterfaceOrientation::unknown;
    }
    // A square window counts as portrait: 800 by 600 gives landscapeRight, 600 by 600 portrait.
    return m_window->width() > m_window->height() ? UIInterfaceOrientation::landscapeRight
                                                  : UIInterfaceOrientation::portrait;
}

UIApplication& UIApplication::shared() {
    static UIApplication application;
    return application;
}

std::shared_ptr<UIWindowScene> UIApplication::connectScene(QWidget* window) {
    if (!window) {
        return nullptr;
    }
    // Both the lookup and the new scene use the top-level window, so connecting two widgets of one
    // window gives the same scene.
    if (auto existing = sceneOf(window)) {
        return existing;
    }
    auto scene = std::make_shared<UIWindowScene>(window->window());
    // The counter only goes up, so a closed scene's identifier is not given to a later one.
    scene->m_session = std::make_shared<UISceneSession>(QStringLiteral("scene-%1").arg(++m_sessions));
    scene->m_session->m_scene = scene;
    m_scenes.push_back(scene);
    return scene;
}

std::vector<std::shared_ptr<UIWindowScene>> UIApplication::connectedScenes() {
    std::erase_if(m_scenes, [](const auto& scene) { return scene->window() == nullptr; });
    return m_scenes;
}

std::shared_ptr<UIWindowScene> UIApplication::sceneOf(const QWidget* window) {
    for (const auto& scene : connectedScenes()) {
        if (window && scene->window() == window->window()) {
            return scene;
        }
    }
    return nullptr;
}

bool UIApplication::isMainWindow(const QWidget* window) const {
    return window && QApplication::activeWindow() == window;
}

void UIApplication::requestSceneSessionDestruction(const std::shared_ptr<UISceneSession>& session,
                                                   UIWindowSceneDestructionRequestOptions) {
    if (!session) {
        return;
    }
    std::weak_ptr<UIWindowScene> weak = session->m_scene;
    // Closing waits for the event loop, so the caller finishes first. The weak pointer makes this
    // do nothing if the scene has gone by then.
    QTimer::singleShot(0, qApp, [weak] {
        if (auto scene = weak.lock(); scene && scene->window()) {
            scene->window()->close();
        }
    });
}

std::shared_ptr<UIViewController> viewControllerOf(const QWidget* view) {
    if (!view) {
        return nullptr;
    }
    // ViewEvents is a direct child of a controller's root view, so a widget deeper inside the
    // screen gives null. The search does not climb to parents.
    for (QObject* child : view->children()) {
        if (auto* events = dynamic_cast<detail::ViewEvents*>(child); events && events->owner) {
            return events->owner->shared_from_this();
        }
    }
    return nullptr;
}

} // namespace Platform
