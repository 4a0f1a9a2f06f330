#pragma once

#include <Platform/Image.h>
#include <Platform/UI/UIViewController.h>

#include <QList>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

namespace Platform {

/// What is shared: texts, links and images.
struct ShareItems {
    QStringList texts;
    QList<QUrl> urls;
    QList<Image> images;
    bool isEmpty() const { return texts.isEmpty() && urls.isEmpty() && images.isEmpty(); }
};

/// The one interface through which every share of the system goes. The desktop has no share
/// sheet: the default presents `UIActivityViewController`, a small dialog that copies the text
/// or saves an image. Tests (and other desktops) install their own.
class Sharing {
public:
    /// The kind of share chosen (empty when cancelled) and whether it was carried out.
    using Completion = std::function<void(const QString& activityType, bool completed)>;
    virtual ~Sharing() = default;
    /// Shares from `presenter`; `completion` runs once, after the dialog has gone.
    virtual void share(UIViewController& presenter, ShareItems items, Completion completion) = 0;

    static std::shared_ptr<Sharing> current();
    /// Installs `sharing` (null: the default); returns the former one. Main thread.
    static std::shared_ptr<Sharing> setCurrent(std::shared_ptr<Sharing> sharing);
};

/// The share dialog: "Copy" for texts and links (joined by line breaks, to the clipboard),
/// "Save Image…" for the first image (a PNG written atomically where the user chooses),
/// and "Cancel".
class UIActivityViewController : public UIViewController {
public:
    static inline const QString copyToPasteboard = QStringLiteral("copyToPasteboard");
    static inline const QString saveToFile = QStringLiteral("saveToFile");

    explicit UIActivityViewController(ShareItems items);
    const ShareItems& items() const { return m_items; }

    /// Runs after the dialog was dismissed, once.
    Sharing::Completion completionWithItemsHandler;
    /// Asks where to save: calls back with a path, or an empty one when the user gave none.
    /// The default is a file dialog; tests set their own.
    std::function<void(std::function<void(QString)>)> chooseSavePath;

    /// The dialog's actions, as its buttons run them.
    void copy();
    void saveImage();
    void cancel();

protected:
    std::unique_ptr<QWidget> loadView() override;

private:
    void finish(const QString& activityType, bool completed);
    ShareItems m_items;
    bool m_finished = false;
};

/// Picks an image file: presented, it shows a file dialog; its delegate gets the image, or
/// a cancel. The delegate dismisses the picker. Images larger than 100 megapixels (read from
/// the file's header before decoding) or files that are no image are refused with a message.
class UIImagePickerController : public UIViewController {
public:
    class Delegate {
    public:
        virtual ~Delegate() = default;
        virtual void didFinishPicking(UIImagePickerController& picker, const Image& image) = 0;
        virtual void didCancel(UIImagePickerController& picker) = 0;
        /// A chosen file could not be used; by default a cancel.
        virtual void didFailToPick(UIImagePickerController& picker, const QString& message) {
            (void)message;
            didCancel(picker);
        }
    };

    std::shared_ptr<Delegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<Delegate> delegate) { m_delegate = std::move(delegate); }
    /// What choosing a file does (the file dialog calls it; so may tests).
    void pick(const QString& path);
    void cancel();

protected:
    std::unique_ptr<QWidget> loadView() override;

private:
    std::weak_ptr<Delegate> m_delegate;
};

} // namespace Platform
