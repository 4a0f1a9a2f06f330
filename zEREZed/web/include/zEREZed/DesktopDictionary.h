#pragma once

#include <zEREZed/ReaderScreens.h>

#include <Platform/Concurrency/Async.h>

#include <QPointer>
#include <QTextBrowser>

#include <functional>
#include <optional>

namespace zEREZed {

/// The desktop's stand-in for the platform's reference library, which Linux lacks: a small
/// window titled with the term that shows its definitions, as the `lookup` gives them. The
/// default lookup asks WordNet's `wn` program (Debian's "wordnet") for an overview of the
/// term's senses when it is installed; without it, or for a term it does not know, the
/// window says that no definition was found. Main thread.
class DesktopDictionary final : public ReaderDictionaryPresenter {
public:
    /// The definitions of a term, or none.
    using Lookup = std::function<Platform::Async<std::optional<QString>>(QString term)>;

    explicit DesktopDictionary(Lookup lookup = wordNetLookup());
    ~DesktopDictionary() override;

    /// Shows the window for `term` (replacing a former one), links and title tinted.
    void showDefinition(const QString& term, const QColor& tintColor) override;
    /// The window shown now; null when none (it goes when closed).
    QTextBrowser* window() const { return m_window; }

    /// Runs `wn <term> -over` without a shell. A term that is empty, starts with "-" or holds
    /// anything but letters, digits, "'" and "-" is not asked about (it is no word, and the
    /// program must not read it as an option).
    static Lookup wordNetLookup();
    /// Whether the default lookup asks about `term`.
    static bool isLookupTerm(const QString& term);

private:
    Lookup m_lookup;
    QPointer<QTextBrowser> m_window;
};

} // namespace zEREZed
