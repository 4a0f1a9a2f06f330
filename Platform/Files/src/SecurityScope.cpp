/*
 * Hands out access to URLs through a replaceable provider and offers a provider that counts what
 * it is asked. The free functions look up the current provider in the slot on each call, and
 * SecurityScopeAccess pairs one start with one stop through its lifetime. The counting provider
 * takes its mutex in each method, so its counters stay consistent with each other when several
 * threads use it.
 */
#include <Platform/Files/SecurityScope.h>

namespace Platform {

bool CountingSecurityScopeProvider::startAccessing(const QUrl& url)
{
    std::lock_guard lock(m_mutex);
    // Counted before the refusal check, so a refused start raises startCount but neither
    // grantedCount nor the open accesses.
    ++m_starts[url];
    if (m_refused.contains(url))
        return false;
    ++m_granted[url];
    ++m_open[url];
    return true;
}

void CountingSecurityScopeProvider::stopAccessing(const QUrl& url)
{
    std::lock_guard lock(m_mutex);
    ++m_stops[url];
    auto open = m_open.find(url);
    // A stop without an open access is counted apart and the open count stays at 0. If it went to
    // -1, openAccesses would add it to another URL's 1 and report 0.
    if (open == m_open.end() || *open == 0)
        ++m_unmatchedStops;
    else
        --*open;
}

void CountingSecurityScopeProvider::refuse(const QUrl& url)
{
    std::lock_guard lock(m_mutex);
    m_refused.insert(url);
}

int CountingSecurityScopeProvider::startCount(const QUrl& url) const
{
    std::lock_guard lock(m_mutex);
    // A URL that was never started gives 0.
    return m_starts.value(url);
}

int CountingSecurityScopeProvider::grantedCount(const QUrl& url) const
{
    std::lock_guard lock(m_mutex);
    return m_granted.value(url);
}

int CountingSecurityScopeProvider::stopCount(const QUrl& url) const
{
    std::lock_guard lock(m_mutex);
    return m_stops.value(url);
}

int CountingSecurityScopeProvider::openAccesses() const
{
    std::lock_guard lock(m_mutex);
    int open = 0;
    for (int count : m_open)
        open += count;
    return open;
}

int CountingSecurityScopeProvider::unmatchedStops() const
{
    std::lock_guard lock(m_mutex);
    return m_unmatchedStops;
}

int CountingSecurityScopeProvider::totalStarts() const
{
    std::lock_guard lock(m_mutex);
    int total = 0;
    for (int count : m_starts)
        total += count;
    return total;
}

namespace {

ProviderSlot<SecurityScopeProvider, GrantingSecurityScopeProvider>& slot()
{
    // Built on the first call, so the slot is ready even when another static initialiser asks for
    // the provider.
    static ProviderSlot<SecurityScopeProvider, GrantingSecurityScopeProvider> instance;
    return instance;
}

} // namespace

std::shared_ptr<SecurityScopeProvider> securityScopeProvider()
{
    return slot().get();
}

std::shared_ptr<SecurityScopeProvider> setSecurityScopeProvider(std::shared_ptr<SecurityScopeProvider> provider)
{
    return slot().set(std::move(provider));
}

bool startAccessingSecurityScopedResource(const QUrl& url)
{
    return securityScopeProvider()->startAccessing(url);
}

void stopAccessingSecurityScopedResource(const QUrl& url)
{
    securityScopeProvider()->stopAccessing(url);
}

// The second initialiser reads m_url, so m_url must stay declared before m_granted in the class.
SecurityScopeAccess::SecurityScopeAccess(QUrl url)
    : m_url(std::move(url)), m_granted(startAccessingSecurityScopedResource(m_url))
{
}

SecurityScopeAccess::~SecurityScopeAccess()
{
    if (m_granted)
        stopAccessingSecurityScopedResource(m_url);
}

} // namespace Platform
