#include "EnginePage.h"
#include "TestBooks.h"

#include <zEREZed/EPUBPageView.h>
#include <zEREZed/EngineWebView.h>
#include <zEREZed/ReaderFonts.h>
#include <zEREZed/ReaderScreens.h>

#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/Concurrency/MainActor.h>
#include <Platform/Testing/TestPaths.h>
#include <Platform/UserDefaults.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cmath>

#include <gtest/gtest.h>

using namespace zEREZed;
using testbooks::EnginePage;
using Platform::blockingWait;

namespace {

// In the real web engine, a text under each page font class takes the width it takes in the
// Debian family that stands for the class's font, and the four classes lay it out differently.
TEST(ReaderFontsEngine, pageClassesLayTextOutInTheMappedFamilies) {
    EnginePage shown("<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head><body>"
                     "<p><span id=\"w\">Quick brown foxes jump over lazy dogs</span></p></body></html>",
                     QSize(600, 200));
    ASSERT_EQ(shown.page->status.value(), EPUBPageView::Status::loaded);
    EngineWebView* engine = shown.engine;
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

// Japanese set down the page draws its punctuation in the vertical forms of the same marks:
// each mark has about the ink it has across the page (not that of a kanji), and the comma and
// the full stop sit in the upper right of their square instead of the lower left, under every
// page font class.
TEST(ReaderFontsEngine, verticalJapanesePunctuationIsTheSameMarksInTheirVerticalForms) {
    const QString text = QStringLiteral("日本、語。本「文」");
    EnginePage shown(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                    "<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"ja\" xml:lang=\"ja\"><head>"
                                    "<title>t</title></head><body style=\"margin:0\">"
                                    "<div id=\"v\" style=\"writing-mode:vertical-rl;position:absolute;left:8px;top:8px;"
                                    "height:700px;font-size:60px;line-height:1.2\">%1</div>"
                                    "<div id=\"h\" style=\"position:absolute;left:120px;top:8px;font-size:60px;"
                                    "line-height:1.2;white-space:nowrap\">%1</div></body></html>")
                         .arg(text)
                         .toUtf8(),
                     QSize(760, 720));
    ASSERT_EQ(shown.page->status.value(), EPUBPageView::Status::loaded);
    ASSERT_NE(shown.engine, nullptr);
    // Where each mark's ink lies in its square, across and down the page: the comma and the
    // full stop move from the lower left to the upper right, the opening bracket from the
    // right half to the lower half, the closing one from the left half to the upper half.
    enum class Side { left, right, top, bottom, lowerLeft, upperRight };
    struct Mark {
        int index;
        Side across;
        Side down;
    };
    const Mark marks[] = {{2, Side::lowerLeft, Side::upperRight},
                          {4, Side::lowerLeft, Side::upperRight},
                          {6, Side::right, Side::bottom},
                          {8, Side::left, Side::top}};
    // The box of each mark, in both texts: [x, y, width, height] in page pixels.
    const QString boxes = QStringLiteral(
        "(function(){var r={};['v','h'].forEach(function(id){var t=document.getElementById(id).firstChild;"
        "r[id]=[%1].map(function(i){var g=document.createRange();g.setStart(t,i);g.setEnd(t,i+1);"
        "var b=g.getBoundingClientRect();return [b.left,b.top,b.width,b.height];});});"
        "return JSON.stringify(r);})()");
    QStringList indexes;
    for (const Mark& mark : marks) {
        indexes << QString::number(mark.index);
    }
    for (ReaderFont font : {ReaderFont::andada, ReaderFont::lato, ReaderFont::lora, ReaderFont::raleway}) {
        const QString className = pageClassName(font);
        SCOPED_TRACE(className.toStdString());
        blockingWait(shown.engine->evaluate(QStringLiteral("document.documentElement.className='%1';1").arg(className)));
        const QJsonObject rects = QJsonDocument::fromJson(
                                      blockingWait(shown.engine->evaluate(boxes.arg(indexes.join(u',')))).toString().toUtf8())
                                      .object();
        const Platform::Image snapshot = blockingWait(shown.engine->takeSnapshot(QRectF(0, 0, 760, 720), std::nullopt));
        const QImage picture = snapshot.image();
        ASSERT_FALSE(picture.isNull());
        const double scale = picture.width() / 760.0;
        // Ink (dark pixels) of a box, and where its middle lies as a share of the box.
        struct Ink {
            int amount = 0;
            double x = 0;
            double y = 0;
        };
        const auto inkOf = [&](const QJsonArray& box) {
            const QRect area(QPoint(int(std::floor(box[0].toDouble() * scale)), int(std::floor(box[1].toDouble() * scale))),
                             QPoint(int(std::ceil((box[0].toDouble() + box[2].toDouble()) * scale)) - 1,
                                    int(std::ceil((box[1].toDouble() + box[3].toDouble()) * scale)) - 1));
            Ink ink;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x) {
                    if (picture.rect().contains(x, y) && qGray(picture.pixel(x, y)) < 128) {
                        ++ink.amount;
                        ink.x += x - area.left();
                        ink.y += y - area.top();
                    }
                }
            }
            if (ink.amount > 0) {
                ink.x /= ink.amount * double(area.width());
                ink.y /= ink.amount * double(area.height());
            }
            return ink;
        };
        const auto lies = [](const Ink& ink, Side side) {
            switch (side) {
            case Side::left:
                return ink.x < 0.5;
            case Side::right:
                return ink.x > 0.5;
            case Side::top:
                return ink.y < 0.5;
            case Side::bottom:
                return ink.y > 0.5;
            case Side::lowerLeft:
                return ink.x < 0.5 && ink.y > 0.5;
            case Side::upperRight:
                return ink.x > 0.5 && ink.y < 0.5;
            }
            return false;
        };
        for (int at = 0; at < int(std::size(marks)); ++at) {
            const Ink across = inkOf(rects.value(QStringLiteral("h")).toArray()[at].toArray());
            const Ink down = inkOf(rects.value(QStringLiteral("v")).toArray()[at].toArray());
            SCOPED_TRACE(QString(text[marks[at].index]).toStdString());
            EXPECT_GT(across.amount, 0);
            EXPECT_GT(down.amount, across.amount / 2);
            EXPECT_LT(down.amount, across.amount * 2) << "a different letter, not the mark";
            EXPECT_TRUE(lies(across, marks[at].across)) << across.x << ", " << across.y;
            EXPECT_TRUE(lies(down, marks[at].down)) << "not in its vertical form: " << down.x << ", " << down.y;
        }
        if (::testing::Test::HasFailure()) {
            if (const QByteArray folder = qgetenv("KAVIRO_TEST_PNG_DIR"); !folder.isEmpty()) {
                const QString saved =
                    QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("vertical-%1.png").arg(className));
                picture.save(saved);
                ADD_FAILURE() << "the page as drawn: " << qPrintable(saved);
            } else {
                ADD_FAILURE() << "set KAVIRO_TEST_PNG_DIR to a folder to keep the page as drawn";
            }
        }
    }
}

} // namespace
