/*
 * Keeps the reading preferences as numbers and flags in the store and carries some of them over to
 * the page on screen. A getter for a number falls back to a fixed value when none is stored. The
 * setters for night mode, font, font size and scroll direction also start a task that finds the
 * centre controller or current page and changes it; the others only write. These tasks own a
 * reference to the reader, which must therefore be held by a shared_ptr.
 */
#include <zEREZed/EPUBReader.h>

#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/NotificationCenter.h>
#include <Platform/UserDefaults.h>

// The reading preferences of `EPUBReader`. Each setter stores the value at once; what the
// screen shows follows in a main-actor task that the setter does not wait for.
namespace zEREZed {

namespace {

// Starts the body as a main-actor task and drops the handle, so the caller can neither wait for it
// nor learn its outcome.
template <typename Body>
void onMainActor(Body body) {
    Platform::Task<void>::on(Platform::MainActor::shared(), std::move(body));
}

} // namespace

// A missing value and one that is not a number both give nullopt. A stored 0 thus stays distinct
// from nothing stored, and each getter picks its own fallback.
std::optional<qint64> EPUBReader::storedInteger(const QString& key) const {
    const QVariant value = store().value(key);
    if (!Platform::UserDefaults::isNumber(value)) {
        return std::nullopt;
    }
    return Platform::UserDefaults::integerValue(value);
}

bool EPUBReader::nightMode() const {
    return store().boolForKey(PreferenceKey::nightMode);
}

void EPUBReader::setNightMode(bool enabled) {
    store().set(enabled, PreferenceKey::nightMode);
    const auto center = readerCenter();
    // Without a screen the stored value is all that is needed: no task is started.
    if (!center) {
        return;
    }
    auto self = shared_from_this();
    onMainActor([center, self]() -> Platform::Async<void> {
        if (const auto page = center->currentPage()) {
            if (const auto pageView = page->pageView()) {
                // Not waited for: a page that does not answer (a book script that never
                // yields) leaves the rest of the screen to change all the same.
                onMainActor([pageView, night = self->nightMode()] { return pageView->setNightMode(night); });
            }
        }
        // The screen's colours change together over 0.6 s; the pages hear of it at the end.
        std::function<void()> recolour = [center, self] {
            if (const auto indicator = center->pageIndicatorView()) {
                indicator->reloadColors();
            }
            center->configureNavBar();
            if (const auto scrubber = center->scrollScrubber()) {
                scrubber->reloadColors();
            }
            if (center->hasCollectionView()) {
                // The value is read from the store again, not taken from the argument, so after
                // two quick changes both tasks settle on the one stored last.
                if (self->nightMode()) {
                    const auto container = self->readerContainer();
                    const auto reader = container ? container->reader() : nullptr;
                    center->setCollectionViewBackgroundColor(
                        reader ? std::optional<QColor>(reader->configuration()->nightModeBackground) : std::nullopt);
                } else {
                    center->setCollectionViewBackgroundColor(QColor(Qt::white));
                }
            }
        };
        co_await center->animate(0.6, recolour);
        Platform::NotificationCenter::defaultCenter().post(needRefreshPageMode);
    });
}

EPUBReader::Font EPUBReader::currentFont() const {
    // Nothing stored becomes -1, and a number that readerFont() does not know ends as andada.
    return readerFont(storedInteger(PreferenceKey::currentFontFamily).value_or(-1)).value_or(Font::andada);
}

void EPUBReader::setCurrentFont(Font font) {
    store().set(static_cast<int>(font), PreferenceKey::currentFontFamily);
    auto self = shared_from_this();
    // The chosen font travels with the task, while the page is looked up only when the task runs,
    // so a page that came up in between is the one changed.
    onMainActor([self, font]() -> Platform::Async<void> {
        const auto center = self->readerCenter();
        const auto page = center ? center->currentPage() : nullptr;
        if (const auto pageView = page ? page->pageView() : nullptr) {
            co_await pageView->setFontName(pageClassName(font));
        }
    });
}

EPUBReader::FontSize EPUBReader::currentFontSize() const {
    // Works as for the font, with m as the size to fall back on.
    return readerFontSize(storedInteger(PreferenceKey::currentFontSize).value_or(-1)).value_or(FontSize::m);
}

void EPUBReader::setCurrentFontSize(FontSize size) {
    store().set(static_cast<int>(size), PreferenceKey::currentFontSize);
    auto self = shared_from_this();
    onMainActor([self]() -> Platform::Async<void> {
        const auto center = self->readerCenter();
        const auto page = center ? center->currentPage() : nullptr;
        if (const auto pageView = page ? page->pageView() : nullptr) {
            // Unlike the font, the size is read back from the store when the task runs, so a late
            // task applies the newest choice.
            co_await pageView->setFontSize(pageClassName(self->currentFontSize()));
        }
    });
}

// Gives the raw number, 3 when none is stored. It is not checked here, so a caller has to convert
// it and deal with unknown values.
qint64 EPUBReader::currentScrollDirection() const {
    return storedInteger(PreferenceKey::currentScrollDirection).value_or(3);
}

void EPUBReader::setCurrentScrollDirection(qint64 direction) {
    store().set(direction, PreferenceKey::currentScrollDirection);
    auto self = shared_from_this();
    onMainActor([self] {
        if (const auto center = self->readerCenter()) {
            // A number that names no direction shows as defaultVertical, while the stored number
            // stays unchanged.
            center->setScrollDirection(
                scrollDirection(self->currentScrollDirection()).value_or(ScrollDirection::defaultVertical));
        }
    });
}

// The numbers compared here must match the enum's own values, because the setter stores the style
// by a plain cast. Missing and unknown numbers give default_.
MediaOverlayStyle EPUBReader::currentMediaOverlayStyle() const {
    const auto raw = storedInteger(PreferenceKey::mediaOverlayStyle);
    if (raw == 1) {
        return MediaOverlayStyle::underline;
    }
    if (raw == 2) {
        return MediaOverlayStyle::textColor;
    }
    return MediaOverlayStyle::default_;
}

void EPUBReader::setCurrentMediaOverlayStyle(MediaOverlayStyle style) {
    store().set(static_cast<int>(style), PreferenceKey::mediaOverlayStyle);
}

qint64 EPUBReader::currentMenuIndex() const {
    // The fallback 0 is also the value that EPUBReader::close() writes.
    return storedInteger(PreferenceKey::currentTOCMenu).value_or(0);
}

void EPUBReader::setCurrentMenuIndex(qint64 index) {
    store().set(index, PreferenceKey::currentTOCMenu);
}

qint64 EPUBReader::currentAudioRate() const {
    return storedInteger(PreferenceKey::currentAudioRate).value_or(0);
}

void EPUBReader::setCurrentAudioRate(qint64 rate) {
    store().set(rate, PreferenceKey::currentAudioRate);
}

qint64 EPUBReader::currentHighlightStyle() const {
    // The fallback 0 is the first row of the style table in Highlight.cpp, yellow.
    return storedInteger(PreferenceKey::currentHighlightStyle).value_or(0);
}

void EPUBReader::setCurrentHighlightStyle(qint64 style) {
    store().set(style, PreferenceKey::currentHighlightStyle);
}

} // namespace zEREZed
