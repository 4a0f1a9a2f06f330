// Text from a book on the reader's screens: shown as typed, never read as markup.
#include "ReadingSurfaceSupport.h"
#include "ScreensTestSupport.h"

#include <zEREZed/Screens/ChapterListCell.h>
#include <zEREZed/Screens/ChapterListViewController.h>
#include <zEREZed/Screens/PageViewController.h>

#include <Platform/Testing/FileReads.h>
#include <Platform/UI/UINavigationController.h>

#include <QImage>
#include <QLabel>

using namespace zEREZed;
using ReadingSurface::ReadingSurfaceTest;
using ReadingSurface::waitUntil;

namespace {

// `text` written into XML character data or an attribute.
QString xmlEscaped(QString text) {
    return text.replace(u'&', QStringLiteral("&amp;"))
        .replace(u'<', QStringLiteral("&lt;"))
        .replace(u'>', QStringLiteral("&gt;"))
        .replace(u'"', QStringLiteral("&quot;"));
}

QStringList labelTexts(QWidget* root) {
    QStringList texts;
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        if (label->isVisible()) {
            texts << label->text();
        }
    }
    return texts;
}

// The shown labels of `root` with a text of `texts` that take it as anything but plain text.
QStringList notPlain(QWidget* root, const QStringList& texts) {
    QStringList found;
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        if (label->isVisible() && texts.contains(label->text()) && label->textFormat() != Qt::PlainText) {
            found << label->text();
        }
    }
    return found;
}

} // namespace

// A book whose title and chapter titles hold markup, an entity and a picture of the machine:
// the bar and the chapter list show them as typed and read no file.
TEST_F(ReadingSurfaceTest, HostileBookAndChapterTitlesShowAsTyped) {
    QTemporaryDir pictures;
    const QString picture = pictures.filePath(QStringLiteral("logo.png"));
    QImage image(30, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture));
    Platform::Testing::FileReads reads(picture);
    ASSERT_TRUE(reads.isWatching());

    const QString bookTitle = QStringLiteral("<img src=\"%1\">").arg(picture);
    const QStringList chapters = {QStringLiteral("A < B and C > D"), QStringLiteral("<b>Bold</b> &amp; more"),
                                  QStringLiteral("<img src=\"%1\"> Map").arg(picture)};
    testbooks::BookFiles files = ReadingSurface::chaptersBook(3);
    files.metadata = QStringLiteral("<dc:title>%1</dc:title>").arg(xmlEscaped(bookTitle));
    QString nav;
    for (int n = 0; n < chapters.size(); ++n) {
        nav += QStringLiteral("<li><a href=\"Text/c%1.xhtml\">%2</a></li>").arg(n + 1).arg(xmlEscaped(chapters[n]));
    }
    files.extra.insert(QStringLiteral("OEBPS/nav.xhtml"),
                       testbooks::navDocument(QStringLiteral("<nav epub:type=\"toc\"><ol>") + nav +
                                              QStringLiteral("</ol></nav>")));
    configuration->displayTitle = true;
    const auto reader = makeReader(files);
    const auto container = show(reader);
    const auto center = container->contentViewController();
    ASSERT_TRUE(onPage(center, 1));

    // The bars start hidden; a tap brings them.
    center->toggleBars();
    QWidget* bar = center->navigationController()->navigationBar();
    ASSERT_TRUE(waitUntil([&] { return bar->isVisible(); }));
    EXPECT_TRUE(labelTexts(bar).contains(bookTitle)) << labelTexts(bar).join(u'|').toStdString();
    EXPECT_EQ(notPlain(bar, {bookTitle}), QStringList());

    center->presentChapterList();
    const auto navigation = std::dynamic_pointer_cast<Platform::UINavigationController>(center->presentedViewController());
    ASSERT_NE(navigation, nullptr);
    const auto switcher = std::dynamic_pointer_cast<PageViewController>(navigation->topViewController());
    ASSERT_NE(switcher, nullptr);
    QWidget* list = switcher->viewControllerOne->view();
    ASSERT_TRUE(waitUntil([&] {
        const QStringList shown = labelTexts(list);
        return std::all_of(chapters.begin(), chapters.end(), [&](const QString& title) { return shown.contains(title); });
    })) << labelTexts(list).join(u'|').toStdString();
    EXPECT_EQ(notPlain(list, chapters), QStringList());
    ScreensTest::keep(window->grab().toImage(), QStringLiteral("reader-hostile-titles"));
    EXPECT_EQ(reads.count(), 0);
}
