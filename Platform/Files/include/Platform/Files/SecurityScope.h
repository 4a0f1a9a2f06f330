#pragma once

#include <QHash>
#include <QSet>
#include <QUrl>

#include <Platform/Files/ProviderSlot.h>

#include <memory>
#include <mutex>

namespace Platform {

/// Grants and ends security-scoped access to a URL.
///
/// Linux has no sandbox scopes, so the process-wide provider grants every start. The brackets
/// stay observable: tests install a counting provider. Safe from any thread.
class SecurityScopeProvider {
public:
    virtual ~SecurityScopeProvider() = default;
    /// Whether access to `url` was granted; only a granted start may be followed by a stop.
    virtual bool startAccessing(const QUrl& url) = 0;
    virtual void stopAccessing(const QUrl& url) = 0;
};

/// The default provider: grants every URL and keeps nothing.
class GrantingSecurityScopeProvider : public SecurityScopeProvider {
public:
    bool startAccessing(const QUrl&) override { return true; }
    void stopAccessing(const QUrl&) override {}
};

/// Grants every URL it was not told to refuse, and counts starts and stops per URL; what tests
/// install to check that every bracket balances.
class CountingSecurityScopeProvider : public SecurityScopeProvider {
public:
    bool startAccessing(const QUrl& url) override;
    void stopAccessing(const QUrl& url) override;

    /// Later starts on `url` are refused (answer false).
    void refuse(const QUrl& url);

    /// Starts asked for `url`, granted or not.
    int startCount(const QUrl& url) const;
    /// Granted starts of `url`.
    int grantedCount(const QUrl& url) const;
    int stopCount(const QUrl& url) const;
    /// Granted starts not yet stopped, over all URLs.
    int openAccesses() const;
    /// Stops that had no granted start to match (a breach of the bracket discipline).
    int unmatchedStops() const;
    /// Starts asked for, over all URLs.
    int totalStarts() const;

private:
    mutable std::mutex m_mutex;
    QSet<QUrl> m_refused;
    QHash<QUrl, int> m_starts, m_granted, m_stops, m_open;
    int m_unmatchedStops = 0;
};

/// The process-wide provider (a `GrantingSecurityScopeProvider` until replaced).
std::shared_ptr<SecurityScopeProvider> securityScopeProvider();
/// Replaces the process-wide provider; returns the previous one.
std::shared_ptr<SecurityScopeProvider> setSecurityScopeProvider(std::shared_ptr<SecurityScopeProvider> provider);

/// `startAccessingSecurityScopedResource()` of the platform URL.
bool startAccessingSecurityScopedResource(const QUrl& url);
/// `stopAccessingSecurityScopedResource()` of the platform URL.
void stopAccessingSecurityScopedResource(const QUrl& url);

/// One bracket: starts access on construction, stops it on destruction when it was granted.
class SecurityScopeAccess {
public:
    explicit SecurityScopeAccess(QUrl url);
    ~SecurityScopeAccess();
    SecurityScopeAccess(const SecurityScopeAccess&) = delete;
    SecurityScopeAccess& operator=(const SecurityScopeAccess&) = delete;

    bool granted() const { return m_granted; }

private:
    QUrl m_url;
    bool m_granted;
};

/// Installs a provider for the life of the object, then puts the previous one back (tests).
template <class Provider>
using ScopedSecurityScopeProvider = ScopedProvider<Provider, SecurityScopeProvider, &setSecurityScopeProvider>;

} // namespace Platform
