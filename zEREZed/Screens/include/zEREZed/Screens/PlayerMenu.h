#pragma once

#include <zEREZed/EPUBReader.h>
#include <zEREZed/Screens/MenuButton.h>
#include <zEREZed/Screens/SMSegmentView.h>

#include <Platform/UI/UIViewController.h>

#include <QPointer>

#include <memory>
#include <vector>

namespace zEREZed {

/// The read-aloud panel at the bottom of the reader screen: previous chapter, play/pause and
/// next chapter; the playback rates; the three ways the page marks the fragment being read.
/// A tap beside the panel closes it.
class PlayerMenu : public Platform::UIViewController,
                         public SMSegmentViewDelegate {
public:
    static constexpr int rateSegmentTag = 2;

    PlayerMenu(std::shared_ptr<ReaderConfiguration> readerConfig, std::shared_ptr<EPUBReader> reader);
    ~PlayerMenu() override;

    QWidget* menuView() const { return m_menuView; }
    const std::vector<MenuButton*>& styleOptionBtns() const { return m_styleOptionBtns; }
    MenuButton* playButton() const { return m_playButton; }
    MenuButton* prevButton() const { return m_prevButton; }
    MenuButton* nextButton() const { return m_nextButton; }
    SMSegmentView* rateSegments() const { return m_rateSegments; }
    bool hasAppeared() const { return m_viewDidAppear; }

    void segmentViewDidSelectSegmentAt(SMSegmentView& segmentView, int index) override;
    void prevChapter();
    void nextChapter();
    void togglePlay(MenuButton& sender);
    void changeStyle(MenuButton& sender);
    /// Closes the menu when `touched` is its root view itself (not the panel or a control).
    void tapGesture(QWidget* touched);
    bool prefersStatusBarHidden() const;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void closeAndRestoreBars();
    std::weak_ptr<PlayerMenu> weakSelf();
    QColor grey() const;

    std::shared_ptr<ReaderConfiguration> m_config;
    std::shared_ptr<EPUBReader> m_reader;
    QPointer<QWidget> m_menuView;
    std::vector<MenuButton*> m_styleOptionBtns;
    MenuButton* m_playButton = nullptr;
    MenuButton* m_prevButton = nullptr;
    MenuButton* m_nextButton = nullptr;
    SMSegmentView* m_rateSegments = nullptr;
    bool m_viewDidAppear = false;
};

} // namespace zEREZed
