#pragma once

#include <zEREZed/EPUBReader.h>
#include <zEREZed/ReaderScreens.h>

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QVariantAnimation;

namespace zEREZed {

/// The two texts of the page indicator: minutes left (ending in " ·") and pages left.
struct PageIndicatorTexts {
    QString minutes;
    QString pages;
    bool operator==(const PageIndicatorTexts&) const = default;
};

/// What the strip says at `page` of a chapter of `totalPages` page items read in
/// `totalMinutes`. A missing reading time counts as none; before the page count is known
/// both texts are empty. `rightToLeft`: the page items count from the chapter's end (as they
/// do where a right-to-left chapter's offsets run from its left end; the reader's web views
/// measure from the chapter's start in both directions).
PageIndicatorTexts pageIndicatorTexts(const ReaderConfiguration& configuration, std::optional<int> totalPages,
                                      std::optional<int> totalMinutes, int page, bool rightToLeft);

/// The strip along the bottom of the reading screen with the minutes and pages left in the
/// current chapter; it follows the night mode in its background, upward shadow and texts.
class PageIndicatorView final : public QWidget, public ReaderPageIndicatorView {
public:
    PageIndicatorView(QRectF frame, std::shared_ptr<ReaderConfiguration> readerConfig,
                      std::shared_ptr<EPUBReader> reader, QWidget* parent = nullptr);
    ~PageIndicatorView() override;

    /// Sizes the labels to their texts and centres them as one line; with `updateShadow` the
    /// shadow takes the current bounds and the colours are reloaded.
    void reloadView(bool updateShadow);
    /// The strip colour at once, the shadow fading to it over 0.6 seconds, the text colours.
    void reloadColors() override;
    /// Sets the texts for `page` (already stored in `currentPage`).
    void updatePages(int page);

    std::optional<int> totalMinutes;
    std::optional<int> totalPages;
    int currentPage = 1;

    QLabel* pagesLabel() const { return m_pagesLabel; }
    QLabel* minutesLabel() const { return m_minutesLabel; }

private:
    QColor stripColor() const;

    std::shared_ptr<ReaderConfiguration> m_config;
    std::shared_ptr<EPUBReader> m_reader;
    QLabel* m_pagesLabel = nullptr;
    QLabel* m_minutesLabel = nullptr;
    QPointer<QVariantAnimation> m_shadowAnimation;
};

} // namespace zEREZed
