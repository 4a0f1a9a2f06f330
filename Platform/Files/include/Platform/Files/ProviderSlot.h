#pragma once

#include <memory>
#include <mutex>

namespace Platform {

/// A process-wide, replaceable service object: `Default` until another is installed. Reading
/// and replacing are thread-safe; a caller keeps the object it read alive while it uses it.
template <class Interface, class Default>
class ProviderSlot {
public:
    std::shared_ptr<Interface> get() const
    {
        std::lock_guard lock(m_mutex);
        return m_current;
    }
    /// Installs `provider` (null restores a fresh default); returns the previous one.
    std::shared_ptr<Interface> set(std::shared_ptr<Interface> provider)
    {
        std::lock_guard lock(m_mutex);
        auto previous = std::move(m_current);
        m_current = provider ? std::move(provider) : std::make_shared<Default>();
        return previous;
    }

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<Interface> m_current = std::make_shared<Default>();
};

/// Installs a provider for the life of the object, then puts the previous one back (tests).
template <class Provider, class Interface, std::shared_ptr<Interface> (*Install)(std::shared_ptr<Interface>)>
class ScopedProvider {
public:
    explicit ScopedProvider(std::shared_ptr<Provider> provider = std::make_shared<Provider>())
        : m_provider(std::move(provider)), m_previous(Install(m_provider)) {}
    ~ScopedProvider() { Install(m_previous); }
    ScopedProvider(const ScopedProvider&) = delete;
    ScopedProvider& operator=(const ScopedProvider&) = delete;

    Provider& operator*() const { return *m_provider; }
    Provider* operator->() const { return m_provider.get(); }

private:
    std::shared_ptr<Provider> m_provider;
    std::shared_ptr<Interface> m_previous;
};

} // namespace Platform
