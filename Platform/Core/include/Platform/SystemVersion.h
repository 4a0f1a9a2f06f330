#pragma once

#include <QString>

#include <compare>
#include <optional>

namespace Platform {

/// The version of the platform the system runs on, which gates features by version.
///
/// Default 18.0. The environment variable `KAVIRO_SYSTEM_VERSION` ("17" or "17.2") sets
/// another one for the process; a `SystemVersion::Override` sets one while it lives (tests).
struct SystemVersion {
    int major = 18;
    int minor = 0;

    auto operator<=>(const SystemVersion&) const = default;

    /// The version in effect now: the innermost live override, else the environment
    /// variable, else 18.0. Any thread.
    static SystemVersion current();

    /// True when `current()` is at least major.minor.
    static bool isAtLeast(int major, int minor = 0);

    /// Parses "major[.minor]"; nothing for other text.
    static std::optional<SystemVersion> parse(const QString& text);

    QString toString() const;

    /// Sets the version for the lifetime of the object (tests). Overrides nest; they are
    /// meant to be made and destroyed in last-in, first-out order.
    class Override {
    public:
        explicit Override(SystemVersion version);
        ~Override();
        Override(const Override&) = delete;
        Override& operator=(const Override&) = delete;

    private:
        // The version this override replaced (SystemVersion is incomplete here).
        bool m_hadPrevious = false;
        int m_previousMajor = 0;
        int m_previousMinor = 0;
    };
};

} // namespace Platform
