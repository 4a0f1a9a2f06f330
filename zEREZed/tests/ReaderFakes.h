#pragma once

#include <zEREZed/EPUBReader.h>
#include <zEREZed/ReaderScreens.h>

#include <QColor>

#include <memory>
#include <optional>

namespace zEREZed::testbooks {

/// A content controller whose current page is a `Cell`; everything else answers nothing.
/// Tests that record more derive from it.
template <class Cell>
struct FakeCenter : zEREZed::ReaderContentViewController {
    std::shared_ptr<zEREZed::ReaderPageCell> currentPage() const override { return cell; }
    int currentPageNumber() const override { return 1; }
    std::shared_ptr<zEREZed::ReaderPageIndicatorView> pageIndicatorView() const override { return nullptr; }
    std::shared_ptr<zEREZed::ReaderScrollScrubber> scrollScrubber() const override { return nullptr; }
    bool hasCollectionView() const override { return true; }
    void setCollectionViewBackgroundColor(std::optional<QColor>) override {}
    void configureNavBar() override {}
    void setScrollDirection(zEREZed::ScrollDirection) override {}
    std::shared_ptr<Cell> cell = std::make_shared<Cell>();
};

/// A reader container over a `Center`, holding the reader the test gives it.
template <class Center>
struct FakeContainer final : zEREZed::ReaderContainerViewController {
    std::shared_ptr<zEREZed::EPUBReader> reader() const override { return held; }
    std::shared_ptr<zEREZed::ReaderContentViewController> centerViewController() const override { return center; }
    std::shared_ptr<zEREZed::EPUBReader> held;
    std::shared_ptr<Center> center = std::make_shared<Center>();
};

} // namespace zEREZed::testbooks
