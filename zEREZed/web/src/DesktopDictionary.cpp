/*
 * Shows a term's definition in a small window that opens at once and is filled in when an
 * asynchronous lookup ends. The default lookup filters the term, finds the program and turns the
 * process's signals into one awaited answer. Windows and processes are handled on the main actor,
 * which the coroutines enter before touching them.
 */
#include <zEREZed/DesktopDictionary.h>

#include <Platform/Concurrency/Continuation.h>
#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Task.h>

#include <QProcess>
#include <QStandardPaths>

namespace zEREZed {

// "o'clock" and "mother-in-law" pass; "ice cream" fails for its space and "-over" for its leading
// hyphen.
bool DesktopDictionary::isLookupTerm(const QString& term) {
    if (term.isEmpty() || term.startsWith(QLatin1Char('-'))) {
        return false;
    }
    for (const QChar character : term) {
        if (!character.isLetterOrNumber() && character != QLatin1Char('\'') && character != QLatin1Char('-')) {
            return false;
        }
    }
    return true;
}

DesktopDictionary::DesktopDictionary(Lookup lookup) : m_lookup(std::move(lookup)) {}

// The window has no parent to delete it; closing it does, through its delete-on-close attribute.
DesktopDictionary::~DesktopDictionary() {
    if (m_window) {
        m_window->close();
    }
}

void DesktopDictionary::showDefinition(const QString& term, const QColor& tintColor) {
    if (m_window) {
        m_window->close();
    }
    auto* window = new QTextBrowser;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(term);
    window->resize(420, 320);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Link, tintColor);
    window->setPalette(palette);
    window->setPlainText(QStringLiteral("%1\n\n…").arg(term));
    window->show();
    m_window = window;
    // The task copies the lookup and term instead of holding this, so the dictionary may go first.
    // It points weakly at its own window, so a late answer never lands in a newer one.
    auto body = [lookup = m_lookup, target = QPointer<QTextBrowser>(window), term]() -> Platform::Async<void> {
        std::optional<QString> definition;
        try {
            definition = co_await lookup(term);
        } catch (...) {
            // a lookup that fails finds nothing
        }
        // The lookup may have resumed elsewhere, and the window may have closed meanwhile, so it
        // is checked only after this switch.
        co_await Platform::MainActor::shared().enter();
        if (target) {
            target->setPlainText(definition && !definition->trimmed().isEmpty()
                                     ? definition->trimmed()
                                     : QStringLiteral("%1\n\nNo definition found.").arg(term));
        }
    };
    Platform::Task<void>::on(Platform::MainActor::shared(), std::move(body));
}

DesktopDictionary::Lookup DesktopDictionary::wordNetLookup() {
    return [](QString term) -> Platform::Async<std::optional<QString>> {
        co_await Platform::MainActor::shared().enter();
        if (!isLookupTerm(term)) {
            co_return std::nullopt;
        }
        const QString program = QStandardPaths::findExecutable(QStringLiteral("wn"));
        if (program.isEmpty()) {
            co_return std::nullopt;
        }
        auto process = std::make_shared<QProcess>();
        auto run = [process, program, term](Platform::CheckedContinuation<std::optional<QString>> continuation) {
            // A crash sends both errorOccurred and finished, a failed start only errorOccurred.
            // Whichever comes first resumes the continuation, which must happen just once.
            auto ended = std::make_shared<bool>(false);
            auto end = [continuation, ended](std::optional<QString> text) {
                if (!std::exchange(*ended, true)) {
                    continuation.resume(std::move(text));
                }
            };
            // The raw pointer avoids a cycle: a shared one, stored in the process's own
            // connection, would keep it alive.
            QObject::connect(process.get(), &QProcess::finished, [process = process.get(), end](int, QProcess::ExitStatus) {
                end(QString::fromLocal8Bit(process->readAllStandardOutput()));
            });
            QObject::connect(process.get(), &QProcess::errorOccurred, [end](QProcess::ProcessError) { end(std::nullopt); });
            process->start(program, {term, QStringLiteral("-over")});
        };
        co_return co_await Platform::withCheckedContinuation<std::optional<QString>>("wordNetLookup", run);
    };
}

} // namespace zEREZed
