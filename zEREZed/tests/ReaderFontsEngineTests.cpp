#include "TestBooks.h"

#include <zEREZed/EPUBPageView.h>
#include <zEREZed/EngineWebView.h>
#include <zEREZed/ReaderFonts.h>
#include <zEREZed/ReaderScreens.h>

#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/Concurrency/MainActor.h>
#include <Platform/Testing/TestPaths.h>
#include <Platform/UserDefaults.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zEREZed;
using Platform::blockingWait;

namespace {

// In the real web engine, a text under each page font class takes the width it takes in the
// Debian family that stands for the class's font, and the four classes lay it out differently.
TEST(ReaderFontsEngine, pageClassesLayTextOutInTheMappedFamilies) {
    QTemporaryDir folder;
    Platform::UserDefaults::setStandardStorageFile(folder.filePath(QStringLiteral("defaults.dat")));
    const QString path = folder.path() + QStringLiteral("/one.xhtml");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head><body>"
               "<p><span id=\"w\">Quick brown foxes jump over lazy dogs</span></p></body></html>");
    file.close();
    auto resource = std::make_shared<ePUB::Resource>();
    resource->href = QStringLiteral("one.xhtml");
    resource->fullHref = path;
    resource->bookFolder = folder.path();
    auto configuration = std::make_shared<ReaderConfiguration>(std::nullopt, false);
    testbooks::useBundlePageFiles(*configuration);
    configuration->onLoadFadeInAnimationDuration = 0;
    // The engine lays the page out when it can: on a loaded machine that takes longer than the
    // reader's own render wait, and this test is about the fonts, not the wait.
    configuration->asyncRenderingTimeoutInterval = 60;
    auto reader = EPUBReader::make(std::make_shared<testbooks::MemoryDecompressor>(
                                       QStringLiteral("/books/book.epub"),
                                       QMap<QString, QByteArray>{{QStringLiteral("mimetype"), "x"}}),
                                   configuration, folder.path());
    auto page = EPUBPageView::make(EngineWebView::factory(QSize(600, 200)));
    blockingWait(Platform::Task<void>::on(Platform::MainActor::shared(),
                                          [page, resource, reader] { return page->setup(resource, 1, reader); }));
    ASSERT_EQ(page->status.value(), EPUBPageView::Status::loaded);
    auto* engine = dynamic_cast<EngineWebView*>(page->pageWebView().get());
    ASSERT_NE(engine, nullptr);

    // Each class's width, then the width in its Debian family named directly.
    QString script = QStringLiteral("(function(){var s=document.getElementById('w'),r={};"
                                    "function w(){return s.getBoundingClientRect().width;}");
    for (ReaderFont font : {ReaderFont::andada, ReaderFont::lato, ReaderFont::lora, ReaderFont::raleway}) {
        const QString className = pageClassName(font);
        const QString debian = readerFontFamily(className)->debianFamily;
        script += QStringLiteral("document.documentElement.className='%1';r['%1']=w();"
                                 "document.documentElement.className='';s.style.fontFamily='\"%2\"';"
                                 "r['%1-debian']=w();s.style.fontFamily='';")
                      .arg(className, debian);
    }
    script += QStringLiteral("return JSON.stringify(r);})()");
    const QJsonObject widths =
        QJsonDocument::fromJson(blockingWait(engine->evaluate(script)).toString().toUtf8()).object();
    QList<double> classWidths;
    for (ReaderFont font : {ReaderFont::andada, ReaderFont::lato, ReaderFont::lora, ReaderFont::raleway}) {
        const QString className = pageClassName(font);
        const double width = widths.value(className).toDouble();
        SCOPED_TRACE(className.toStdString());
        EXPECT_GT(width, 0);
        EXPECT_DOUBLE_EQ(width, widths.value(className + QStringLiteral("-debian")).toDouble());
        EXPECT_FALSE(classWidths.contains(width));
        classWidths.append(width);
    }
}

} // namespace
