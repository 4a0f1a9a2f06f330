#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace Platform {

/// Named notifications sent to observers, as the platform's notification centre does.
///
/// Thread-safe. `post` calls the observers of the name on the posting thread, in the order
/// they were added; an observer added or removed during a post takes effect for later posts.
class NotificationCenter {
public:
    using Observer = std::function<void(const QString& name, const QVariant& object)>;

    /// Ends its observation when destroyed (or on `reset()`); may outlive the centre.
    class Token {
    public:
        Token() = default;
        Token(Token&&) noexcept = default;
        Token& operator=(Token&&) noexcept;
        ~Token();
        void reset();
        explicit operator bool() const { return m_id != 0; }

    private:
        friend class NotificationCenter;
        Token(std::weak_ptr<struct NotificationCenterState> state, std::uint64_t id);
        std::weak_ptr<struct NotificationCenterState> m_state;
        std::uint64_t m_id = 0;
    };

    NotificationCenter();
    ~NotificationCenter();

    /// The process's default centre.
    static NotificationCenter& defaultCenter();

    /// Observes notifications of `name`; keep the token for as long as the observer lives.
    [[nodiscard]] Token addObserver(const QString& name, Observer observer);
    /// Calls every observer of `name` with `object`.
    void post(const QString& name, const QVariant& object = {});

private:
    std::shared_ptr<struct NotificationCenterState> m_state;
};

} // namespace Platform
