/*
 * Derives the light or dark style from the application palette and reports when that palette
 * changes. Nothing is cached: a notice carries only the key path, and the receiver asks for the
 * style again.
 */
#include <KaviroUI/Appearance.h>

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QThread>

namespace KaviroUI {

namespace {

// Turns the application's palette changes into notices.
class PaletteWatcher final : public QObject {
public:
    explicit PaletteWatcher(AppearanceSource::Notice notice) : m_notice(std::move(notice)) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A filter on the application object sees events for other objects too, hence the check of
        // the receiver.
        if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange)
            m_notice(effectiveAppearanceKeyPath);
        // Returning false lets the event travel on to its normal handling.
        return false;
    }

private:
    AppearanceSource::Notice m_notice;
};

class ApplicationAppearanceSource final : public AppearanceSource {
public:
    UserInterfaceStyle userInterfaceStyle() const override
    {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return UserInterfaceStyle::unspecified;
        const QColor window = QGuiApplication::palette().color(QPalette::Window);
        // Black (0.0) gives dark and white (1.0) gives light; exactly 0.5 counts as light.
        return window.lightnessF() < 0.5 ? UserInterfaceStyle::dark : UserInterfaceStyle::light;
    }

    Platform::Cancellable addObserver(const QString& keyPath, Notice notice) override
    {
        QCoreApplication* application = QCoreApplication::instance();
        if (!application || keyPath != effectiveAppearanceKeyPath)
            return {}; // nothing on this desktop reports that value
        auto* watcher = new PaletteWatcher(std::move(notice));
        // Qt requires a filter to live in the thread of the object it filters, so the move comes
        // before the installation.
        watcher->moveToThread(application->thread());
        application->installEventFilter(watcher);
        return Platform::Cancellable([watcher = QPointer<PaletteWatcher>(watcher)] {
            if (!watcher)
                return;
            // Deleting a filter also removes it from the application.
            if (QThread::currentThread() == watcher->thread())
                delete watcher.data();
            else
                watcher->deleteLater();
        });
    }
};

} // namespace

std::shared_ptr<AppearanceSource> applicationAppearanceSource()
{
    return std::make_shared<ApplicationAppearanceSource>();
}

} // namespace KaviroUI
