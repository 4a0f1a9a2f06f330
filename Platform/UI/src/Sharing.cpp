/*
 * Offers items for sharing and lets the user pick an image, each through a view controller that is
 * presented like any other. Sharing::current() gives the installed implementation, by default one
 * that presents the share dialog as a form sheet. In that dialog each action ends in finish(),
 * which dismisses the dialog and then reports the result. The image picker wraps a file dialog and
 * reports only to its delegate; it does not dismiss itself.
 */
#include <Platform/UI/Sharing.h>
#include <Platform/UI/UIButton.h>

#include "ButtonActions.h"
#include "MainQueue.h"

#include <Platform/SelfContainedSVG.h>

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QSaveFile>
#include <QVBoxLayout>

namespace Platform {

namespace {

constexpr qint64 maximumPickedPixels = 100'000'000;

/// The default: the share dialog as a form sheet.
class DialogSharing final : public Sharing {
public:
    void share(UIViewController& presenter, ShareItems items, Completion completion) override {
        auto dialog = std::make_shared<UIActivityViewController>(std::move(items));
        dialog->completionWithItemsHandler = std::move(completion);
        dialog->setModalPresentationStyle(UIModalPresentationStyle::formSheet);
        presenter.present(dialog, true);
    }
};

// A static inside the function is created at the first call, so it can be used during the start-up
// of other static objects.
std::shared_ptr<Sharing>& installed() {
    static std::shared_ptr<Sharing> sharing;
    return sharing;
}

UIButton* button(const QString& title, QWidget* parent, std::function<void()> action) {
    auto* made = new UIButton(title, parent);
    detail::runOnTap(*made, std::move(action));
    return made;
}

} // namespace

// The default is made on first use, and again after setCurrent() was given null.
std::shared_ptr<Sharing> Sharing::current() {
    if (!installed()) {
        installed() = std::make_shared<DialogSharing>();
    }
    return installed();
}

// Returns the previous implementation so that a caller can put it back; it is null if none was
// installed or asked for yet.
std::shared_ptr<Sharing> Sharing::setCurrent(std::shared_ptr<Sharing> sharing) {
    return std::exchange(installed(), std::move(sharing));
}

UIActivityViewController::UIActivityViewController(ShareItems items) : m_items(std::move(items)) {
    // The default way to ask for a path. It returns at once and calls `done` later, with the
    // chosen path or with an empty one when the dialog is rejected. The dialog has no parent and
    // deletes itself on closing.
    chooseSavePath = [](std::function<void(QString)> done) {
        auto* dialog = new QFileDialog(nullptr, QApplication::translate("UIActivityViewController", "Save Image"));
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setNameFilter(QStringLiteral("PNG (*.png)"));
        dialog->setDefaultSuffix(QStringLiteral("png"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [done](const QString& path) { done(path); });
        QObject::connect(dialog, &QFileDialog::rejected, dialog, [done] { done({}); });
        dialog->open();
    };
}

std::unique_ptr<QWidget> UIActivityViewController::loadView() {
    auto root = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(root.get());
    auto* title = new QLabel(QApplication::translate("UIActivityViewController", "Share"), root.get());
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    // The buttons belong to the view, so their actions hold the controller weakly; a strong
    // reference would let the controller and its own view keep each other alive.
    std::weak_ptr<UIActivityViewController> weak =
        std::static_pointer_cast<UIActivityViewController>(shared_from_this());
    // Turns a member function into a button action that does nothing once the controller is gone.
    auto later = [weak](void (UIActivityViewController::*action)()) {
        return [weak, action] {
            if (auto self = weak.lock()) {
                ((*self).*action)();
            }
        };
    };
    if (!m_items.texts.isEmpty() || !m_items.urls.isEmpty()) {
        layout->addWidget(button(QApplication::translate("UIActivityViewController", "Copy"), root.get(),
                                 later(&UIActivityViewController::copy)));
    }
    if (!m_items.images.isEmpty()) {
        layout->addWidget(button(QApplication::translate("UIActivityViewController", "Save Image…"), root.get(),
                                 later(&UIActivityViewController::saveImage)));
    }
    layout->addWidget(button(QApplication::translate("UIActivityViewController", "Cancel"), root.get(),
                             later(&UIActivityViewController::cancel)));
    layout->addStretch();
    return root;
}

// Only the first call counts, so a second click while the dialog is leaving does not report twice.
// The handler is copied into the completion and so does not depend on the controller when it runs
// after the dismissal.
void UIActivityViewController::finish(const QString& activityType, bool completed) {
    if (m_finished) {
        return;
    }
    m_finished = true;
    auto handler = completionWithItemsHandler;
    dismiss(true, [handler, activityType, completed] {
        if (handler) {
            handler(activityType, completed);
        }
    });
}

// Texts come first, then addresses, one per line: two texts and one URL give three lines.
void UIActivityViewController::copy() {
    QStringList lines = m_items.texts;
    for (const QUrl& url : m_items.urls) {
        lines.append(url.toString());
    }
    QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
    finish(copyToPasteboard, true);
}

// Saves the first image only. The controller is held weakly while the path is being chosen, as it
// may go before the answer arrives.
void UIActivityViewController::saveImage() {
    if (m_items.images.isEmpty()) {
        return;
    }
    std::weak_ptr<UIActivityViewController> weak =
        std::static_pointer_cast<UIActivityViewController>(shared_from_this());
    chooseSavePath([weak](QString path) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        // Giving up the choice of a path also ends the share dialog, reported as not completed.
        if (path.isEmpty()) {
            self->finish(saveToFile, false);
            return;
        }
        // Written whole or not at all.
        QSaveFile file(path);
        // The steps stop at the first failure, so commit() is reached only after a complete write.
        // Without it QSaveFile discards what was written and leaves an existing file as it was.
        const bool saved = file.open(QIODevice::WriteOnly) && self->m_items.images.front().image().save(&file, "PNG") &&
                           file.commit();
        if (!saved) {
            qCWarning(detail::uiLog, "Could not save the shared image to %s: %s", qUtf8Printable(path),
                      qUtf8Printable(file.errorString()));
        }
        self->finish(saveToFile, saved);
    });
}

void UIActivityViewController::cancel() {
    finish(QString(), false);
}

std::unique_ptr<QWidget> UIImagePickerController::loadView() {
    auto dialog = std::make_unique<QFileDialog>();
    dialog->setWindowFlags(Qt::Widget); // shown inside the presentation, not as a window of its own
    // A native dialog is a window of the system's own and could not be shown inside the
    // presentation.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QApplication::translate("UIImagePickerController", "Images (*.png *.jpg *.jpeg *.webp *.gif *.bmp)"));
    std::weak_ptr<UIViewController> weak = weak_from_this();
    QObject::connect(dialog.get(), &QFileDialog::fileSelected, dialog.get(), [weak](const QString& path) {
        if (auto self = std::static_pointer_cast<UIImagePickerController>(weak.lock())) {
            self->pick(path);
        }
    });
    QObject::connect(dialog.get(), &QFileDialog::rejected, dialog.get(), [weak] {
        if (auto self = std::static_pointer_cast<UIImagePickerController>(weak.lock())) {
            self->cancel();
        }
    });
    return dialog;
}

// Without a delegate the file is not even opened. Otherwise each path through here makes one call
// to the delegate, with the image or with the reason for the failure.
void UIImagePickerController::pick(const QString& path) {
    const auto delegate = this->delegate();
    if (!delegate) {
        return;
    }
    QImageReader reader(path);
    // SVG is none of the formats offered, and Qt's reader would draw it with every file the
    // document names: a file it takes for one is not read.
    if (Platform::isSVGFormat(reader.format())) {
        delegate->didFailToPick(*this, QApplication::translate("UIImagePickerController", "The file is not an image that can be picked."));
        return;
    }
    const QSize size = reader.size();
    // The size is checked before the pixels are decoded, so that a huge image does not take the
    // memory first. The product is made in 64 bits: 50,000 by 50,000 is 2.5 billion, too much for
    // a 32-bit int. 10,000 by 10,000 is exactly the limit and passes. If the reader cannot tell
    // the size, the image is read without this check.
    if (size.isValid() && qint64(size.width()) * size.height() > maximumPickedPixels) {
        delegate->didFailToPick(*this, QApplication::translate("UIImagePickerController", "The image is too large."));
        return;
    }
    QImage image = reader.read();
    if (image.isNull()) {
        delegate->didFailToPick(*this, reader.errorString());
        return;
    }
    delegate->didFinishPicking(*this, Image(std::move(image)));
}

void UIImagePickerController::cancel() {
    if (const auto delegate = this->delegate()) {
        delegate->didCancel(*this);
    }
}

} // namespace Platform
