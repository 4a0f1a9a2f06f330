#pragma once

#include "TestBooks.h"

#include <zEREZed/EPUBReader.h>
#include <zEREZed/ReaderConfiguration.h>
#include <zEREZed/ReaderScreens.h>

#include <Platform/UserDefaults.h>

#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace ScreensTest {

/// A reader of a one-chapter book in memory, with its preferences in a file of the test's own.
class ReaderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::UserDefaults::setStandardStorageFile(dir.filePath(QStringLiteral("defaults.dat")));
        files.manifest = QStringLiteral(
            "<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>"
            "<item id=\"c\" href=\"Text/ch1.xhtml\" media-type=\"application/xhtml+xml\"/>");
        files.spine = QStringLiteral("<itemref idref=\"c\"/>");
        files.extra.insert(QStringLiteral("OEBPS/Text/ch1.xhtml"), "<html>one</html>");
        files.extra.insert(QStringLiteral("OEBPS/toc.ncx"), "<ncx><navMap/></ncx>");
        configuration = std::make_shared<zEREZed::ReaderConfiguration>(std::nullopt, false);
        reader = zEREZed::EPUBReader::make(
            std::make_shared<zEREZed::testbooks::MemoryDecompressor>(QStringLiteral("/x/Story.epub"), files.files()),
            configuration, dir.filePath(QStringLiteral("book")));
    }

    /// Writes what `view` draws next to the test binary, for a person to look at.
    static QImage snapshot(QWidget& view, const QString& name) {
        QImage image = view.grab().toImage();
        image.save(name + QStringLiteral(".png"));
        return image;
    }

    QTemporaryDir dir;
    zEREZed::testbooks::BookFiles files;
    std::shared_ptr<zEREZed::ReaderConfiguration> configuration;
    std::shared_ptr<zEREZed::EPUBReader> reader;
};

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

} // namespace ScreensTest
