#include "UITestSupport.h"

#include <Platform/UI/UIAlertController.h>
#include <Platform/UI/UIBarButtonItem.h>
#include <Platform/UI/UINavigationController.h>
#include <Platform/UI/UITableView.h>
#include <Platform/UI/UITextField.h>

#include <Platform/Testing/FileReads.h>

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

using namespace Platform;
using Platform::Testing::FileReads;

namespace {

// What `label` draws of itself, without the background behind it.
QImage ink(QLabel& label) {
    QImage image(label.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// What `shown` draws when its text is taken as plain text, everything else alike.
QImage asPlainText(const QLabel& shown) {
    QLabel reference;
    reference.setTextFormat(Qt::PlainText);
    reference.setFont(shown.font());
    reference.setPalette(shown.palette());
    reference.setAlignment(shown.alignment());
    reference.setWordWrap(shown.wordWrap());
    reference.setText(shown.text());
    reference.resize(shown.size());
    return ink(reference);
}

// The label of `root` that holds `text`.
QLabel* labelWith(QWidget* root, const QString& text) {
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (label->text() == text) {
            return label;
        }
    }
    return nullptr;
}

class PlainText : public ::testing::Test {
protected:
    void SetUp() override {
        picture = folder.filePath(QStringLiteral("logo.png"));
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(picture));
    }

    // Titles as a book, a file name or an error message may carry them.
    QStringList hostileTexts() const {
        return {QStringLiteral("A < B and C > D"), QStringLiteral("<b>Bold</b> and <i>slanted</i>"),
                QStringLiteral("<img src=\"%1\">").arg(picture), QStringLiteral("Tom &amp; Jerry &lt;3"),
                QStringLiteral("<a href=\"https://example.com\">link</a> <br>next")};
    }

    QTemporaryDir folder;
    QString picture;
};

} // namespace

// Every kind of label of the layer shows each text as typed and never reads a file it names.
TEST_F(PlainText, EveryLabelKindShowsTextAsTyped) {
    // Each kind shows `text` in a window and gives back the label that shows it.
    using Show = std::function<QLabel*(const QString& text, std::vector<std::shared_ptr<UIViewController>>& held)>;
    const std::vector<std::pair<const char*, Show>> kinds = {
        {"label",
         [](const QString& text, auto& held) {
             auto screen = std::make_shared<UIViewController>();
             auto* label = new UILabel(text, screen->view());
             label->setGeometry(10, 10, 300, 60);
             UITest::showAsWindow(*screen);
             held.push_back(screen);
             return label;
         }},
        {"navigation bar title",
         [](const QString& text, auto& held) {
             auto screen = std::make_shared<UIViewController>();
             screen->navigationItem().setTitle(text);
             auto navigation = UINavigationController::withRoot(screen);
             UITest::showAsWindow(*navigation);
             held.push_back(navigation);
             return labelWith(navigation->navigationBar(), text);
         }},
        {"screen title in the bar",
         [](const QString& text, auto& held) {
             auto screen = std::make_shared<UIViewController>();
             screen->setTitle(text);
             auto navigation = UINavigationController::withRoot(screen);
             UITest::showAsWindow(*navigation);
             held.push_back(navigation);
             return labelWith(navigation->navigationBar(), text);
         }},
        {"alert title",
         [](const QString& text, auto& held) {
             auto alert = std::make_shared<UIAlertController>(text, QStringLiteral("message"),
                                                              UIAlertController::Style::alert);
             alert->addAction(UIAlertAction(QStringLiteral("OK"), UIAlertAction::Style::cancel));
             UITest::showAsWindow(*alert);
             held.push_back(alert);
             return labelWith(alert->view(), text);
         }},
        {"alert message",
         [](const QString& text, auto& held) {
             auto alert = std::make_shared<UIAlertController>(QStringLiteral("Error"), QString(),
                                                              UIAlertController::Style::actionSheet);
             UITest::showAsWindow(*alert);
             alert->setMessage(text); // set once the alert shows, as an error arrives
             held.push_back(alert);
             return labelWith(alert->view(), text);
         }},
        {"table cell",
         [](const QString& text, auto& held) {
             auto screen = std::make_shared<UIViewController>();
             auto* cell = new UITableViewCell(screen->view());
             cell->setGeometry(0, 0, 320, 44);
             cell->textLabel()->setText(text);
             UITest::showAsWindow(*screen);
             held.push_back(screen);
             return cell->textLabel();
         }},
    };
    FileReads reads(picture);
    ASSERT_TRUE(reads.isWatching());
    for (const auto& [kind, show] : kinds) {
        for (const QString& text : hostileTexts()) {
            std::vector<std::shared_ptr<UIViewController>> held;
            QLabel* label = show(text, held);
            ASSERT_NE(label, nullptr) << kind << ": " << text.toStdString();
            UITest::runMainQueue();
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << kind << ": " << text.toStdString();
            EXPECT_EQ(ink(*label), asPlainText(*label)) << kind << ": " << text.toStdString();
            for (const auto& controller : held) {
                controller->view()->hide();
            }
        }
    }
    EXPECT_EQ(reads.count(), 0);
}

// A label measured or drawn before it is shown (sized in a layout, grabbed into a picture)
// takes its text as typed too.
TEST_F(PlainText, ALabelMeasuredOrGrabbedBeforeItShowsReadsNoFile) {
    FileReads reads(picture);
    const QString text = QStringLiteral("<img src=\"%1\">").arg(picture);
    UILabel measured(text);
    measured.setWordWrap(true);
    (void)measured.sizeHint();
    UILabel grabbed(text);
    (void)grabbed.grab();
    EXPECT_EQ(measured.textFormat(), Qt::PlainText);
    EXPECT_EQ(grabbed.textFormat(), Qt::PlainText);
    EXPECT_EQ(ink(grabbed), asPlainText(grabbed));
    EXPECT_EQ(reads.count(), 0);
}

// Markup is still shown where a caller asks for it on purpose; and the file watch above sees a
// label that reads the picture.
TEST_F(PlainText, RichTextAskedForOnPurposeIsShownAsMarkup) {
    FileReads reads(picture);
    UILabel label;
    label.setTextFormat(Qt::RichText);
    label.setText(QStringLiteral("<img src=\"%1\">").arg(picture));
    label.resize(label.sizeHint());
    const QImage image = label.grab().toImage();
    EXPECT_EQ(label.textFormat(), Qt::RichText);
    EXPECT_GE(label.sizeHint().height(), 40);
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor(Qt::red));
    EXPECT_GT(reads.count(), 0);
}
