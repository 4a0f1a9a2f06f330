/*
 * Runs the sharing dialog and the image picker without a user. The dialog is fetched from its
 * presenter and its copy, save and cancel methods are called directly; the picker is given file
 * paths as if they had been chosen. Results are collected in order, by a completion block for
 * sharing and by PickerLog for picking, and then compared as whole lists. Sharing::current can be
 * replaced, which the first test does last and then undoes.
 */
#include <Platform/UI/Sharing.h>

#include "UITestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace Platform;

namespace {

/// A PNG whose header claims `width` × `height` pixels; an empty data chunk and the end
/// follow, so that the header reads whole and nothing decodes.
QByteArray pngHeader(quint32 width, quint32 height) {
    auto crc32 = [](const QByteArray& data) {
        quint32 crc = 0xFFFFFFFFu;
        for (const char byte : data) {
            // The cast keeps a byte of 0x80 or more from being sign-extended where char is signed.
            crc ^= quint8(byte);
            for (int bit = 0; bit < 8; ++bit) {
                // Subtracting the low bit from zero gives a mask of all ones or all zeros, so the
                // constant is mixed in only when the bit shifted out was 1.
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
            }
        }
        return ~crc;
    };
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // Writes a chunk in PNG order: data length, type, data, checksum. The length counts the data
    // alone, while the checksum covers type and data; both numbers are big-endian.
    auto addChunk = [&](const QByteArray& type, const QByteArray& data) {
        char number[4];
        qToBigEndian(quint32(data.size()), number);
        png.append(number, 4);
        const QByteArray body = type + data;
        png.append(body);
        qToBigEndian(crc32(body), number);
        png.append(number, 4);
    };
    char size[8];
    qToBigEndian(width, size);
    qToBigEndian(height, size + 4);
    // The explicit length is needed because the literal contains zero bytes, where a plain C
    // string would end.
    addChunk("IHDR", QByteArray(size, 8) + QByteArray("\x08\x06\x00\x00\x00", 5));
    addChunk("IDAT", QByteArray());
    addChunk("IEND", QByteArray());
    return png;
}

// Keeps the events in one list so that their order can be checked, with the last picked image and
// the failure texts beside it.
struct PickerLog : UIImagePickerController::Delegate {
    std::vector<std::string> events;
    Image picked;
    void didFinishPicking(UIImagePickerController&, const Image& image) override {
        events.push_back("picked");
        picked = image;
    }
    void didCancel(UIImagePickerController&) override { events.push_back("cancelled"); }
    std::vector<QString> messages;
    void didFailToPick(UIImagePickerController&, const QString& message) override {
        events.push_back("failed");
        messages.push_back(message);
    }
};

} // namespace

TEST(Sharing, TheDialogCopiesOrSavesAndCompletesOnceAfterItIsGone) {
    QTemporaryDir folder;
    auto presenter = std::make_shared<UIViewController>();
    UITest::showAsWindow(*presenter);
    QImage red(4, 4, QImage::Format_ARGB32);
    red.fill(Qt::red);
    std::vector<std::pair<QString, bool>> results;
    const auto record = [&](const QString& type, bool completed) { results.emplace_back(type, completed); };

    Sharing::current()->share(*presenter, ShareItems{{"page 12"}, {QUrl("https://example.org/b")}, {}}, record);
    auto dialog = std::dynamic_pointer_cast<UIActivityViewController>(presenter->presentedViewController());
    ASSERT_NE(dialog, nullptr);
    dialog->copy();
    dialog->copy(); // a second press does nothing more
    UITest::runMainQueue();
    // Texts and links are joined by a line break. The dialog must also be gone, or the next share
    // could not present.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "page 12\nhttps://example.org/b");
    EXPECT_EQ(presenter->presentedViewController(), nullptr);

    Sharing::current()->share(*presenter, ShareItems{{}, {}, {Image(red)}}, record);
    dialog = std::dynamic_pointer_cast<UIActivityViewController>(presenter->presentedViewController());
    ASSERT_NE(dialog, nullptr);
    const QString path = folder.filePath("page.png");
    // Answers at once with a fixed path in place of asking the user for one.
    dialog->chooseSavePath = [path](std::function<void(QString)> done) { done(path); };
    dialog->saveImage();
    UITest::runMainQueue();
    EXPECT_EQ(QImage(path).pixelColor(1, 1), QColor(Qt::red));

    Sharing::current()->share(*presenter, ShareItems{{"x"}, {}, {}}, record);
    std::dynamic_pointer_cast<UIActivityViewController>(presenter->presentedViewController())->cancel();
    UITest::runMainQueue();
    // Comparing the whole list also proves that the second copy() reported nothing. A cancelled
    // share reports an empty type and false.
    EXPECT_EQ(results, (std::vector<std::pair<QString, bool>>{{UIActivityViewController::copyToPasteboard, true},
                                                               {UIActivityViewController::saveToFile, true},
                                                               {QString(), false}}));

    // Completes inside the call and presents nothing, which shows that share goes to whichever
    // object is current.
    struct Fake : Sharing {
        int shares = 0;
        void share(UIViewController&, ShareItems, Completion completion) override {
            ++shares;
            completion("fake", true);
        }
    };
    auto fake = std::make_shared<Fake>();
    const auto previous = Sharing::setCurrent(fake);
    Sharing::current()->share(*presenter, ShareItems{{"y"}, {}, {}}, record);
    // An expectation rather than an assertion, since returning here would skip restoring the
    // shared object for later tests.
    EXPECT_EQ(fake->shares, 1);
    Sharing::setCurrent(previous);
}

TEST(Sharing, TheImagePickerGivesTheImageOrRefusesBadFiles) {
    QTemporaryDir folder;
    // Unequal sides would reveal width and height being swapped.
    QImage blue(3, 2, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(folder.filePath("ok.png")));
    QFile huge(folder.filePath("huge.png"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // Claims 400 million pixels in a file of 57 bytes, so a refusal for size can only come from
    // the header.
    huge.write(pngHeader(20000, 20000));
    // Closing writes out buffered data before the picker opens the file by its path.
    huge.close();
    QFile text(folder.filePath("notes.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not an image");
    text.close();

    auto picker = std::make_shared<UIImagePickerController>();
    auto log = std::make_shared<PickerLog>();
    picker->setDelegate(log);
    picker->view(); // the file dialog
    picker->pick(folder.filePath("ok.png"));
    picker->pick(folder.filePath("huge.png"));
    picker->pick(folder.filePath("notes.png"));
    picker->cancel();
    EXPECT_EQ(log->events, (std::vector<std::string>{"picked", "failed", "failed", "cancelled"}));
    // The two failures after it left the picked image alone.
    EXPECT_EQ(log->picked.pixelSize(), QSize(3, 2));
    ASSERT_EQ(log->messages.size(), 2u);
    EXPECT_EQ(log->messages[0], "The image is too large.") << "refused from its header, before decoding";
}
