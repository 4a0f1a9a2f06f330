#pragma once

#include "ReaderFakes.h"
#include "TestBooks.h"

#include <zEREZed/EPUBReader.h>
#include <zEREZed/ReaderConfiguration.h>

#include <Platform/UserDefaults.h>

#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace ScreensTest {

/// Writes `image` to KAVIRO_TEST_PNG_DIR, when set, for a person to look at.
inline void keep(const QImage& image, const QString& name) {
    if (const QByteArray folder = qgetenv("KAVIRO_TEST_PNG_DIR"); !folder.isEmpty()) {
        image.save(QString::fromLocal8Bit(folder) + u'/' + name + QStringLiteral(".png"));
    }
}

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

    /// What `view` draws; also written to KAVIRO_TEST_PNG_DIR, when set, for a person to look at.
    static QImage snapshot(QWidget& view, const QString& name) {
        QImage image = view.grab().toImage();
        keep(image, name);
        return image;
    }

    QTemporaryDir dir;
    zEREZed::testbooks::BookFiles files;
    std::shared_ptr<zEREZed::ReaderConfiguration> configuration;
    std::shared_ptr<zEREZed::EPUBReader> reader;
};

using zEREZed::testbooks::FakeCenter;
using zEREZed::testbooks::FakeContainer;

} // namespace ScreensTest
