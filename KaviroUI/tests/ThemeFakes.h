#pragma once

#include <KaviroUI/Appearance.h>
#include <KaviroUI/ThemeTargets.h>

#include <QStringList>

#include <map>
#include <memory>

namespace KaviroUI::Testing {

/// What the fakes saw, in order.
using EventLog = std::shared_ptr<QStringList>;

inline QString styleName(UserInterfaceStyle style)
{
    switch (style) {
    case UserInterfaceStyle::light: return QStringLiteral("light");
    case UserInterfaceStyle::dark: return QStringLiteral("dark");
    // Leaves the switch so that the final return handles it, together with a value outside the
    // enumerators.
    case UserInterfaceStyle::unspecified: break;
    }
    return QStringLiteral("unspecified");
}

/// A system appearance set by the test, and a desktop whose notices the test sends.
class FakeAppearance final : public AppearanceSource {
public:
    UserInterfaceStyle style = UserInterfaceStyle::light;

    UserInterfaceStyle userInterfaceStyle() const override { return style; }
    // Records the key path without filtering by it. Ids only count up, so a token can remove its
    // own observer and never a later one.
    Platform::Cancellable addObserver(const QString& keyPath, Notice notice) override
    {
        const int id = m_nextID++;
        m_observers->emplace(id, std::make_pair(keyPath, std::move(notice)));
        // Holds the map weakly: a token may outlive the fake, and cancelling it then does nothing.
        return Platform::Cancellable([observers = std::weak_ptr(m_observers), id] {
            if (auto alive = observers.lock())
                alive->erase(id);
        });
    }

    /// Sends a notice to every observer, as the desktop would from any thread.
    void notify(const std::optional<QString>& keyPath) const
    {
        // Walks a copy, so a notice may add or remove observers while it runs. An observer removed
        // during the round is still called from that copy. The path goes to all observers,
        // whatever they registered for, so ignoring foreign paths is left to the receiver.
        const auto observers = *m_observers;
        for (const auto& [id, observer] : observers)
            observer.second(keyPath);
    }
    int observerCount() const { return int(m_observers->size()); }
    QStringList observedKeyPaths() const
    {
        QStringList paths;
        for (const auto& [id, observer] : *m_observers)
            paths.append(observer.first);
        return paths;
    }

private:
    int m_nextID = 0;
    // Shared rather than a plain member so that the tokens can refer to it weakly.
    std::shared_ptr<std::map<int, std::pair<QString, Notice>>> m_observers =
        std::make_shared<std::map<int, std::pair<QString, Notice>>>();
};

class FakeWindow final : public ThemeWindow {
public:
    // The name starts each of the window's log entries, which tells windows apart in a shared log.
    FakeWindow(EventLog log, QString name) : m_log(std::move(log)), m_name(std::move(name)) {}

    // Empty until the first call, so a test can tell a window that was never themed from one set
    // to a style.
    std::optional<UserInterfaceStyle> style;
    std::optional<DynamicColor> tint;
    int statusBarUpdates = 0;

    void setOverrideUserInterfaceStyle(UserInterfaceStyle value) override
    {
        style = value;
        m_log->append(m_name + QStringLiteral(" style ") + styleName(value));
    }
    void setTintColor(const DynamicColor& color) override
    {
        tint = color;
        m_log->append(m_name + QStringLiteral(" tint"));
    }
    void setNeedsStatusBarAppearanceUpdate() override
    {
        ++statusBarUpdates;
        m_log->append(m_name + QStringLiteral(" status bar"));
    }

private:
    EventLog m_log;
    QString m_name;
};

class FakeScene final : public ThemeWindowScene {
public:
    FakeScene(EventLog log, QString name) : m_log(std::move(log)), m_name(std::move(name)) {}

    QString themeTrait;
    QList<std::shared_ptr<ThemeWindow>> sceneWindows;

    void setThemeTraitOverride(const QString& themeID) override
    {
        themeTrait = themeID;
        m_log->append(m_name + QStringLiteral(" trait ") + themeID);
    }
    QList<std::shared_ptr<ThemeWindow>> windows() const override { return sceneWindows; }

private:
    EventLog m_log;
    QString m_name;
};

class FakeApplication final : public ThemeApplication {
public:
    explicit FakeApplication(EventLog log) : m_log(std::move(log)) {}

    QList<std::shared_ptr<ThemeWindowScene>> scenes;

    QList<std::shared_ptr<ThemeWindowScene>> connectedWindowScenes() const override { return scenes; }
    // Runs the changes at once, on the caller's thread, between two log entries. Whatever is
    // logged between "animate 0.3" and "animated" was therefore done inside the animation.
    void animate(double duration, const std::function<void()>& changes) override
    {
        m_log->append(QStringLiteral("animate %1").arg(duration));
        changes();
        m_log->append(QStringLiteral("animated"));
    }

private:
    EventLog m_log;
};

} // namespace KaviroUI::Testing
