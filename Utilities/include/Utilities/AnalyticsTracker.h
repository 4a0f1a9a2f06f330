#pragma once

#include <Utilities/detail/ReceiverSlot.h>

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace Utilities {

/// A purchase made through the store, passed through to the host's tracker untouched.
struct StoreTransaction {
    QString identifier;
    QString productIdentifier;
    QDateTime purchaseDate;
};

/// The receiver of analytics events, installed by the host application.
class AnalyticsTracker {
public:
    virtual ~AnalyticsTracker() = default;

    virtual std::optional<QVariantMap> userSettings() const = 0;
    virtual void trackCustomEvent(const QString& name, const std::optional<QVariantMap>& attributes) = 0;
    virtual void trackShare(const QString& method, const std::optional<QString>& contentName,
                            const std::optional<QString>& contentType, const std::optional<QString>& contentId,
                            const std::optional<QVariantMap>& attributes) = 0;
    virtual void trackPurchase(const StoreTransaction& transaction) = 0;
    virtual void trackUserSettings() = 0;

    /// `trackCustomEvent(name, attributes)` with empty (not absent) attributes.
    void trackCustomEvent(const QString& name) { trackCustomEvent(name, QVariantMap()); }
};

/// The receiver until the host installs one: drops everything.
class HollowAnalyticsTracker : public AnalyticsTracker {
public:
    std::optional<QVariantMap> userSettings() const override { return std::nullopt; }
    void trackCustomEvent(const QString&, const std::optional<QVariantMap>&) override {}
    void trackShare(const QString&, const std::optional<QString>&, const std::optional<QString>&,
                    const std::optional<QString>&, const std::optional<QVariantMap>&) override {}
    void trackPurchase(const StoreTransaction&) override {}
    void trackUserSettings() override {}
    using AnalyticsTracker::trackCustomEvent;
};

/// Holds the receiver in use and forwards every call to it, synchronously on the caller's
/// thread. Safe from any thread: the receiver is swapped under a lock and called outside it.
class AnalyticsTrackerWrapper : public AnalyticsTracker {
public:
    AnalyticsTrackerWrapper() : m_tracker(std::make_shared<HollowAnalyticsTracker>()) {}

    std::shared_ptr<AnalyticsTracker> tracker() const { return m_tracker.get(); }
    /// Replaces the receiver (the old one is released); later calls go to the new one.
    void configure(std::shared_ptr<AnalyticsTracker> tracker) { m_tracker.replace(std::move(tracker)); }

    std::optional<QVariantMap> userSettings() const override { return tracker()->userSettings(); }
    void trackCustomEvent(const QString& name, const std::optional<QVariantMap>& attributes) override {
        tracker()->trackCustomEvent(name, attributes);
    }
    void trackShare(const QString& method, const std::optional<QString>& contentName,
                    const std::optional<QString>& contentType, const std::optional<QString>& contentId,
                    const std::optional<QVariantMap>& attributes) override {
        tracker()->trackShare(method, contentName, contentType, contentId, attributes);
    }
    void trackPurchase(const StoreTransaction& transaction) override { tracker()->trackPurchase(transaction); }
    void trackUserSettings() override { tracker()->trackUserSettings(); }
    using AnalyticsTracker::trackCustomEvent;

private:
    detail::ReceiverSlot<AnalyticsTracker> m_tracker;
};

/// The process's analytics wrapper, made on first use (thread-safe); it stays, only the
/// receiver inside it changes.
AnalyticsTrackerWrapper& analytics();

} // namespace Utilities
