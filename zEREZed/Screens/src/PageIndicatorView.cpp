/*
 * Tells the reader how many pages and minutes are left, as two labels side by side on a strip with
 * a soft shadow above it. updatePages takes the current page, has pageIndicatorTexts work out both
 * texts from the totals, and lays the labels out again through reloadView. The colours take a
 * separate path: reloadView(true) refreshes the shadow's shape and calls reloadColors, which reads
 * the reader's night mode. The labels have no size before the first reloadView, and their text
 * colours are set nowhere but in reloadColors.
 */
#include <zEREZed/Screens/PageIndicatorView.h>

#include <zEREZed/ReaderFonts.h>

#include <Platform/UI/CALayer.h>
#include <Platform/UI/CATransaction.h>
#include <Platform/UI/UIView.h>

#include <QEasingCurve>
#include <QLabel>
#include <QVariantAnimation>

namespace zEREZed {

// Takes the minutes as the share of the total reading time that matches the pages left. With 20
// pages, 30 minutes and page 5, 15 pages are left and 30 * 15 / 20 gives 22 minutes, rounded down.
PageIndicatorTexts pageIndicatorTexts(const ReaderConfiguration& configuration, std::optional<int> totalPages,
                                      std::optional<int> totalMinutes, int page, bool rightToLeft) {
    // An unknown total gives two empty texts, while an unknown reading time counts as 0 minutes
    // further down.
    if (!totalPages) {
        return {};
    }
    // With rightToLeft the page number falls as reading goes on, so page 1 has 0 pages left.
    // Otherwise the last page, equal to the total, has 0 left.
    const qint64 left = rightToLeft ? qint64(page) - 1 : qint64(*totalPages) - page;
    PageIndicatorTexts texts;
    // The leading space keeps the count apart from the dot that ends the minutes text. Zero pages
    // left uses the plural wording.
    texts.pages = left == 1 ? QLatin1Char(' ') + configuration.localizedReaderOnePageLeft
                            : QStringLiteral(" %1 %2").arg(left).arg(configuration.localizedReaderManyPagesLeft);
    // This branch also keeps a total of 0 out of the division below.
    if (*totalPages < 1) {
        texts.minutes = configuration.localizedReaderLessThanOneMinute;
    } else {
        // 64 bits: a long reading time times many pages left must not wrap.
        const qint64 minutes = qint64(totalMinutes.value_or(0)) * left / *totalPages;
        if (minutes >= 2) {
            texts.minutes = QStringLiteral("%1 %2").arg(minutes).arg(configuration.localizedReaderManyMinutes);
        } else if (minutes == 1) {
            texts.minutes = configuration.localizedReaderOneMinute;
        } else {
            texts.minutes = configuration.localizedReaderLessThanOneMinute;
        }
    }
    // The dot is the separator between the two labels, so it follows the minutes text in all the
    // cases above.
    texts.minutes += QStringLiteral(" \u00B7");
    return texts;
}

PageIndicatorView::PageIndicatorView(QRectF frame, std::shared_ptr<ReaderConfiguration> readerConfig,
                                     std::shared_ptr<EPUBReader> reader, QWidget* parent)
    : QWidget(parent), m_config(std::move(readerConfig)), m_reader(std::move(reader)) {
    Platform::setFrame(this, frame);
    const QColor strip = stripColor();
    Platform::setBackgroundColor(this, strip);
    Platform::CALayer& layer = Platform::layer(this);
    // The shadow has the strip's own colour and is shifted 6 points up, so the strip's upper edge
    // fades out instead of ending in a hard line.
    layer.setShadowColor(strip);
    layer.setShadowOffset(QSizeF(0, -6));
    layer.setShadowOpacity(1);
    layer.setShadowRadius(4);
    // The shadow path is a fixed rectangle and does not follow the widget's size. After a resize
    // it stays as it was until reloadView(true) replaces it.
    QPainterPath path;
    path.addRect(QRectF(QPointF(), frame.size()));
    layer.setShadowPath(path);

    QFont font = namedFont(QStringLiteral("Avenir-Light"), 10);
    font.setPointSizeF(10);
    for (QLabel** label : {&m_pagesLabel, &m_minutesLabel}) {
        *label = new QLabel(this);
        (*label)->setGeometry(0, 0, 0, 0);
        (*label)->setFont(font);
        (*label)->setAlignment(Qt::AlignCenter);
    }
}

PageIndicatorView::~PageIndicatorView() = default;

// A missing reader counts as day mode and gives white.
QColor PageIndicatorView::stripColor() const {
    return m_reader && m_reader->nightMode() ? m_config->nightModeBackground : QColor(Qt::white);
}

// Centres the two labels as one block. In a strip 320 wide, with labels of 80 and 60, the block is
// 140 wide: the minutes start at 160 - 70 = 90 and the pages at 170. Pass true when the strip's
// size or the night mode has changed.
void PageIndicatorView::reloadView(bool updateShadow) {
    m_minutesLabel->resize(m_minutesLabel->sizeHint());
    m_pagesLabel->resize(m_pagesLabel->sizeHint());
    const int together = m_minutesLabel->width() + m_pagesLabel->width();
    m_minutesLabel->move(width() / 2 - together / 2, 2);
    m_pagesLabel->move(m_minutesLabel->x() + m_minutesLabel->width(), 2);
    if (updateShadow) {
        QPainterPath path;
        path.addRect(QRectF(rect()));
        Platform::layer(this).setShadowPath(path);
        reloadColors();
    }
}

void PageIndicatorView::reloadColors() {
    const QColor strip = stripColor();
    Platform::setBackgroundColor(this, strip);

    // The shadow fades to the new colour on the animation timer and then stays there.
    if (m_shadowAnimation) {
        // A fade still running must end first, or two animations would set the same shadow colour
        // in turn. Stopping it midway does not emit finished, so its closing handler does not run.
        m_shadowAnimation->stop();
        delete m_shadowAnimation;
    }
    auto* animation = new QVariantAnimation(this);
    // Starting from the colour now on the layer lets an interrupted fade go on without a jump.
    animation->setStartValue(Platform::layer(this).shadowColor().value_or(QColor(Qt::transparent)));
    animation->setEndValue(strip);
    animation->setDuration(600);
    animation->setEasingCurve(Platform::easeInEaseOut());
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { Platform::layer(this).setShadowColor(value.value<QColor>()); });
    connect(animation, &QVariantAnimation::finished, this, [this] {
        // The colour is read again here, so the final shadow matches the mode at the end of the
        // fade and not the one at its start.
        Platform::layer(this).setShadowColor(stripColor());
        update();
    });
    m_shadowAnimation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);

    const bool night = m_reader && m_reader->nightMode();
    // Black text by day and white by night, with an alpha for each mode. Both pairs below make the
    // minutes fainter than the pages.
    auto textColour = [&](QLabel* label, double nightAlpha, double dayAlpha) {
        QColor colour = night ? QColor(Qt::white) : QColor(Qt::black);
        colour.setAlphaF(static_cast<float>(night ? nightAlpha : dayAlpha));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colour);
        label->setPalette(palette);
    };
    textColour(m_minutesLabel, 0.3, 0.6);
    textColour(m_pagesLabel, 0.6, 0.9);
}

void PageIndicatorView::updatePages(int page) {
    // The page item counts from the chapter's start also in a right-to-left book: its web
    // view measures offsets from the chapter's first column, at the right.
    const PageIndicatorTexts texts = pageIndicatorTexts(*m_config, totalPages, totalMinutes, page, false);
    m_pagesLabel->setText(texts.pages);
    m_minutesLabel->setText(texts.minutes);
    // A new page changes just the label widths, so the shadow path stays and no colour fade
    // starts.
    reloadView(false);
}

} // namespace zEREZed
