#pragma once

#include <zEREZed/EPUBReader.h>
#include <zEREZed/Screens/HADiscreteSlider.h>
#include <zEREZed/Screens/SMSegmentView.h>

#include <Platform/UI/UIViewController.h>

#include <QPointer>

#include <memory>

namespace zEREZed {

/// The display-settings panel at the bottom of the reader screen: day or night, the font
/// family, the text size and (when allowed) the layout direction, each written to the
/// reader's preferences. A tap beside the panel closes it.
class FontsMenu : public Platform::UIViewController, public SMSegmentViewDelegate {
public:
    enum Tag { dayNightTag = 1, fontTag = 2, layoutTag = 3 };

    FontsMenu(std::shared_ptr<ReaderConfiguration> readerConfig, std::shared_ptr<EPUBReader> reader);
    ~FontsMenu() override;

    QWidget* menuView() const { return m_menuView; }
    SMSegmentView* segmentView(Tag tag) const;
    HADiscreteSlider* sizeSlider() const { return m_slider; }
    /// The panel's height for the configuration.
    double panelHeight() const;

    void segmentViewDidSelectSegmentAt(SMSegmentView& segmentView, int index) override;
    void sliderValueChanged(HADiscreteSlider& slider);
    /// Closes the menu when `touched` is its root view itself (not the panel or a control).
    void tapGesture(QWidget* touched);
    bool prefersStatusBarHidden() const;

protected:
    void viewDidLoad() override;

private:
    bool hasPage() const;
    SMSegmentView* addSegments(QWidget* panel, QRectF frame, Tag tag, double separatorWidth, QColor separator,
                               bool withFont);

    struct SliderTarget;
    std::shared_ptr<ReaderConfiguration> m_config;
    std::shared_ptr<EPUBReader> m_reader;
    QPointer<QWidget> m_menuView;
    SMSegmentView* m_segments[3] = {nullptr, nullptr, nullptr};
    HADiscreteSlider* m_slider = nullptr;
    std::shared_ptr<SliderTarget> m_sliderTarget;
};

} // namespace zEREZed
