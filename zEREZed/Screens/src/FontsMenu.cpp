/*
 * Builds a panel at the bottom of a transparent screen, with rows for day or night, font, text
 * size and, where allowed, layout, and writes each choice straight to the reader. viewDidLoad lays
 * the rows out from top to bottom and preselects them from the reader's present settings. Segment
 * rows share one delegate method, which tells them apart by a tag, while the slider reports
 * through a small target object. Choices are ignored while the reader has no current page, and a
 * tap outside the panel closes the menu.
 */
#include <zEREZed/Screens/FontsMenu.h>
#include <zEREZed/Screens/MenuPanel.h>

#include <zEREZed/ImageTinting.h>
#include <zEREZed/ReaderFonts.h>
#include <zEREZed/ViewControllerHelpers.h>

#include <Platform/UI/CALayer.h>
#include <Platform/UI/UIGestureRecognizer.h>
#include <Platform/UI/UIImageView.h>
#include <Platform/UI/UIView.h>
#include <Platform/UI/UIViewAnimation.h>

namespace zEREZed {

namespace {

QColor grey() {
    return QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.7f);
}

// Gives an empty image when the bundle has none of that name or the tinting fails, so a missing
// icon does not stop the menu from being built.
Platform::Image icon(const QString& name, const QColor& colour) {
    const QImage image = bundleImage(name);
    if (image.isNull()) {
        return {};
    }
    return tinted(Platform::Image(image), colour).value_or(Platform::Image());
}

} // namespace

// Passes the slider's events to the menu. It holds a plain reference, so it must not be invoked
// once the menu is gone. The cast relies on its being registered with the slider alone.
struct FontsMenu::SliderTarget final : Platform::UIControlTarget {
    explicit SliderTarget(FontsMenu& menu) : menu(menu) {}
    void invoke(Platform::UIControl& sender) override { menu.sliderValueChanged(static_cast<HADiscreteSlider&>(sender)); }
    FontsMenu& menu;
};

FontsMenu::FontsMenu(std::shared_ptr<ReaderConfiguration> readerConfig, std::shared_ptr<EPUBReader> reader)
    : m_config(std::move(readerConfig)), m_reader(std::move(reader)) {}

FontsMenu::~FontsMenu() = default;

bool FontsMenu::prefersStatusBarHidden() const {
    return m_config->shouldHideNavigationOnTap;
}

// Tags run from 1 to 3 and the array from 0 to 2; any other tag gives null.
SMSegmentView* FontsMenu::segmentView(Tag tag) const {
    return tag >= 1 && tag <= 3 ? m_segments[tag - 1] : nullptr;
}

// The figures follow the rows in viewDidLoad. With everything shown, the layout row starts at 56 +
// 55 + 56 = 167 and is 55 high, which makes 222. Without the font row that becomes 167, without
// the layout row 170, and without both 115. A change to a row's height has to be made here too.
double FontsMenu::panelHeight() const {
    return (m_config->canChangeScrollDirection ? 222 : 170) - (m_config->canChangeFontStyle ? 0 : 55);
}

// Builds one row and records it under its tag. The tag must be 1 to 3, because it indexes the
// array unchecked.
SMSegmentView* FontsMenu::addSegments(QWidget* panel, QRectF frame, Tag tag, double separatorWidth, QColor separator,
                                      bool withFont) {
    QVariantMap properties{
        {QStringLiteral("OnSelectionBackgroundColour"), QColor(Qt::transparent)},
        {QStringLiteral("OffSelectionBackgroundColour"), QColor(Qt::transparent)},
        {QStringLiteral("OnSelectionTextColour"), m_config->tintColor},
        {QStringLiteral("OffSelectionTextColour"), grey()},
        {QStringLiteral("VerticalMargin"), 17},
    };
    if (withFont) {
        properties.insert(QStringLiteral("TitleFont"), namedFont(QStringLiteral("Avenir-Light"), 17));
    }
    auto* view = new SMSegmentView(frame, separator, separatorWidth, properties, panel);
    view->setProperty("tag", int(tag));
    // This pointer shares ownership with the menu but points at its delegate base.
    // shared_from_this needs the menu to be held by a shared_ptr already, so rows cannot be added
    // from the constructor.
    view->setDelegate(std::shared_ptr<SMSegmentViewDelegate>(shared_from_this(), static_cast<SMSegmentViewDelegate*>(this)));
    m_segments[tag - 1] = view;
    return view;
}

void FontsMenu::viewDidLoad() {
    Platform::UIViewController::viewDidLoad();
    QWidget* root = view();
    const double width = root->width(), height = root->height();
    const QColor tint = m_config->tintColor;
    const QColor separator = m_config->nightModeSeparatorColor;
    const bool night = m_reader->nightMode();

    Platform::setBackgroundColor(root, QColor(Qt::transparent));
    // The tap closure holds the menu weakly: a strong pointer stored with the menu's own view
    // would keep the menu alive.
    std::weak_ptr<FontsMenu> weak = std::static_pointer_cast<FontsMenu>(shared_from_this());
    addMenuTap(root, [weak](QWidget* touched) {
        if (const auto self = weak.lock()) {
            self->tapGesture(touched);
        }
    });

    const double panelHeight = this->panelHeight();
    // The panel is as tall as the whole view but starts panelHeight above its bottom edge, so the
    // rest runs off screen. In a view 800 high with a 222 panel, it starts at 578.
    auto* panel = addMenuPanel(root, QRectF(0, height - panelHeight, width, height),
                               night ? m_config->nightModeMenuBackground : QColor(Qt::white));
    m_menuView = panel;

    auto line = [&](double y) {
        auto* view = new QWidget(panel);
        Platform::setFrame(view, QRectF(0, y, width, 1));
        Platform::setBackgroundColor(view, separator);
    };

    SMSegmentView* dayNight = addSegments(panel, QRectF(0, 0, width, 55), dayNightTag, 1, separator, true);
    dayNight->addSegment(m_config->localizedFontMenuDay, icon(QStringLiteral("icon-sun"), tint),
                         icon(QStringLiteral("icon-sun"), grey()));
    dayNight->addSegment(m_config->localizedFontMenuNight, icon(QStringLiteral("icon-moon"), tint),
                         icon(QStringLiteral("icon-moon"), grey()));
    dayNight->selectSegment(dayNight->segments()[night ? 1 : 0]);
    line(55);

    // Without a choice of font the row is still built, at zero height, so the rows below move up:
    // y2 is 111 with it and 56 without.
    const double fontRowHeight = m_config->canChangeFontStyle ? 55 : 0;
    SMSegmentView* fonts =
        addSegments(panel, QRectF(15, 56, width - 30, fontRowHeight), fontTag, 0, QColor(Qt::transparent), false);
    for (const char* name : {"Andada", "Lato", "Lora", "Raleway"}) {
        fonts->addSegment(QString::fromLatin1(name), {}, {});
    }
    // The font's numeric value is used as the segment index, so the names above must stay in the
    // order of the font values. The delegate turns the index back with readerFont.
    fonts->selectSegment(fonts->segments()[size_t(m_reader->currentFont())]);
    const double y2 = 56 + fontRowHeight;
    line(y2);

    m_slider = new HADiscreteSlider(QRectF(60, y2 + 2, width - 120, 55), panel);
    m_slider->setTickStyle(HADiscreteSlider::ComponentStyle::rounded);
    m_slider->setTickCount(5);
    m_slider->setTickSize(QSizeF(8, 8));
    m_slider->setThumbStyle(HADiscreteSlider::ComponentStyle::rounded);
    m_slider->setThumbSize(QSizeF(28, 28));
    m_slider->thumbShadowOffset = QSizeF(0, 2);
    m_slider->setThumbShadowRadius(3);
    m_slider->thumbColor = tint;
    Platform::setBackgroundColor(m_slider, QColor(Qt::transparent));
    Platform::setTintColor(m_slider, separator);
    m_slider->setMinimumValue(0);
    // The font size's numeric value serves as the slider position, and sliderValueChanged converts
    // it back the same way.
    m_slider->setValue(static_cast<int>(m_reader->currentFontSize()));
    m_sliderTarget = std::make_shared<SliderTarget>(*this);
    m_slider->addTarget(m_sliderTarget, Platform::UIControlEvents::valueChanged);
    Platform::setBackgroundColor(m_slider->colorTrackLayer(), QColor(Qt::transparent));

    // The icons flank the slider, which spans 60 to width - 60. The small one covers 20 to 50 and
    // the big one width - 50 to width - 20, leaving 10 on either side.
    for (const auto& [name, x] : {std::pair{QStringLiteral("icon-font-small"), 20.0},
                                  std::pair{QStringLiteral("icon-font-big"), width - 50}}) {
        auto* image = new Platform::UIImageView(icon(name, grey()), panel);
        image->setContentMode(Platform::UIViewContentMode::center);
        Platform::setFrame(image, QRectF(x, y2 + 14, 30, 30));
    }

    // The layout row has to stay last, since everything after this return is skipped when the
    // direction is fixed.
    if (!m_config->canChangeScrollDirection) {
        return;
    }
    const double y3 = y2 + 56;
    line(y3);
    SMSegmentView* layout = addSegments(panel, QRectF(0, y3, width, 55), layoutTag, 1, separator, true);
    layout->addSegment(m_config->localizedLayoutVertical, icon(QStringLiteral("icon-menu-vertical"), tint),
                       icon(QStringLiteral("icon-menu-vertical"), grey()));
    layout->addSegment(m_config->localizedLayoutHorizontal, icon(QStringLiteral("icon-menu-horizontal"), tint),
                       icon(QStringLiteral("icon-menu-horizontal"), grey()));
    std::optional<ScrollDirection> direction = scrollDirection(m_reader->currentScrollDirection());
    // The default value names no direction of its own here, so the configured one decides. A
    // stored number that maps to no direction leaves the optional empty, and the vertical segment
    // is selected.
    if (direction == ScrollDirection::defaultVertical) {
        direction = m_config->scrollDirection;
    }
    const bool horizontal =
        direction == ScrollDirection::horizontal || direction == ScrollDirection::horizontalWithVerticalContent;
    layout->selectSegment(layout->segments()[horizontal ? 1 : 0]);
}

bool FontsMenu::hasPage() const {
    const auto center = m_reader->readerCenter();
    return center && center->currentPage();
}

void FontsMenu::segmentViewDidSelectSegmentAt(SMSegmentView& segmentView, int index) {
    if (!hasPage()) {
        return;
    }
    switch (segmentView.property("tag").toInt()) {
    case dayNightTag: {
        // Night mode is set before the background is chosen, because the next line reads it back
        // from the reader.
        m_reader->setNightMode(index == 1);
        const QColor background = m_reader->nightMode() ? m_config->nightModeBackground : m_config->daysModeNavBackground;
        // The animation may run after the panel is destroyed; QPointer then reads as null and the
        // change is skipped.
        QPointer<QWidget> panel = m_menuView;
        // Over 0.6 seconds where the UI layer animates the colour.
        Platform::animate(0.6, [panel, background] {
            if (panel) {
                Platform::setBackgroundColor(panel, background);
            }
        });
        break;
    }
    case fontTag:
        if (const auto font = readerFont(index)) {
            m_reader->setCurrentFont(*font);
        }
        break;
    case layoutTag:
        // The segment index itself is stored as the direction, 0 for the vertical segment and 1
        // for the horizontal. Choosing the value already stored does not set it again.
        if (m_reader->currentScrollDirection() != index) {
            m_reader->setCurrentScrollDirection(index);
        }
        break;
    default:
        break;
    }
}

void FontsMenu::sliderValueChanged(HADiscreteSlider& slider) {
    if (!hasPage()) {
        return;
    }
    // The cast drops any fraction, and a number that matches no font size leaves the present size
    // alone.
    if (const auto size = readerFontSize(static_cast<long long>(slider.value()))) {
        m_reader->setCurrentFontSize(*size);
    }
}

void FontsMenu::tapGesture(QWidget* touched) {
    // Only a tap on the bare background closes the menu; one that lands on the panel or its
    // controls is ignored.
    if (touched != view()) {
        return;
    }
    zEREZed::dismiss(*this);
    // The bars are set up again only where taps do not hide them. Otherwise they are left as they
    // are.
    if (!m_config->shouldHideNavigationOnTap) {
        if (const auto center = m_reader->readerCenter()) {
            center->configureNavBar();
            center->updateBarsStatus(false, false);
        }
    }
}

} // namespace zEREZed
