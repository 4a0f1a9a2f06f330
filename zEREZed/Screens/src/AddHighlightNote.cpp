/*
 * Shows the passage of a highlight above an editable note and writes the note back to the
 * highlight. The view is a scroll view holding a white container with the text view and the
 * passage label, and it is driven by resize events of the root view, by edits of the text and by
 * the keyboard notifications. Saving stores the text in the shared highlight, persists it and
 * dismisses the screen. viewWillDisappear then reads m_highlightSaved to decide whether a new
 * highlight is kept or its mark is taken off the page, so that flag has to be set before the
 * dismissal starts.
 */
#include <zEREZed/Screens/AddHighlightNote.h>

#include <zEREZed/HighlightListText.h>
#include <zEREZed/ReaderFonts.h>
#include <zEREZed/ViewControllerHelpers.h>

#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/UI/UIBarButtonItem.h>
#include <Platform/UI/UIKeyboard.h>
#include <Platform/UI/UINavigationController.h>
#include <Platform/UI/UIView.h>

#include <QEvent>
#include <QPointer>

namespace zEREZed {

// Passes size changes of the root view to the editor. It holds a plain reference, so it must not
// outlive the editor, which owns it; returning false lets the root view handle the event as well.
struct AddHighlightNote::ResizeFilter final : QObject {
    explicit ResizeFilter(AddHighlightNote& editor) : editor(editor) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            editor.layoutToBounds();
        }
        return false;
    }
    AddHighlightNote& editor;
};

AddHighlightNote::AddHighlightNote(std::shared_ptr<Highlight> highlight, std::shared_ptr<EPUBReader> reader,
                                   std::shared_ptr<ReaderConfiguration> readerConfig)
    : m_highlight(std::move(highlight)), m_reader(std::move(reader)), m_config(std::move(readerConfig)) {}

// Asks for the view only if it was loaded, so that destruction does not build one. The filter is
// null when viewDidLoad never ran.
AddHighlightNote::~AddHighlightNote() {
    if (QWidget* root = viewIfLoaded(); root && m_resizeFilter) {
        root->removeEventFilter(m_resizeFilter.get());
    }
}

void AddHighlightNote::viewDidLoad() {
    Platform::UIViewController::viewDidLoad();
    QWidget* root = view();
    // The callbacks below are stored by the text view and the notification centre. They hold the
    // editor weakly, because a strong pointer inside the editor's own view would keep both alive
    // for good.
    std::weak_ptr<AddHighlightNote> weak = std::static_pointer_cast<AddHighlightNote>(shared_from_this());

    setCloseButton(*this, *m_config);

    m_scrollView = new Platform::UIScrollView(root);
    m_scrollView->setBounces(false);
    m_containerView = new QWidget(m_scrollView->contentView());
    Platform::setBackgroundColor(m_containerView, QColor(Qt::white));
    // The filter goes in after the scroll view and the container are created, since layoutToBounds
    // sets the frames of both. The direct call gives them their first frames without waiting for a
    // resize event.
    m_resizeFilter = std::make_unique<ResizeFilter>(*this);
    root->installEventFilter(m_resizeFilter.get());
    layoutToBounds();

    m_textView = new QPlainTextEdit(m_containerView);
    QFont bold;
    bold.setPixelSize(15);
    bold.setBold(true);
    m_textView->setFont(bold);
    m_textView->setFrameShape(QFrame::NoFrame);
    QPalette palette = m_textView->palette();
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Base, Qt::transparent);
    m_textView->setPalette(palette);
    // The stored note is filled in before the change signals are connected, so opening an existing
    // note neither grows the text view nor counts as the first edit.
    if (isEditHighlight) {
        m_textView->setPlainText(m_highlight->noteForHighlight.value_or(QString()));
    }
    const double width = root->width();
    // The text view starts below the passage label, which ends at 20 + 70 = 90. In a root view of
    // 400 by 700 it gets x 20, y 100, width 360 and height 600.
    Platform::setFrame(m_textView, QRectF(20, 100, width - 40, root->height() - 100));
    // For one edit Qt emits contentsChange before textChanged. The text view is therefore first
    // made 30 taller and scrolled into view, and then fitted to its text.
    QObject::connect(m_textView->document(), &QTextDocument::contentsChange, m_textView,
                     [weak](int, int, int) {
                         if (const auto self = weak.lock()) {
                             self->textViewWillChange();
                         }
                     });
    QObject::connect(m_textView, &QPlainTextEdit::textChanged, m_textView, [weak] {
        if (const auto self = weak.lock()) {
            self->textViewDidChange();
        }
    });

    m_highlightLabel = new QLabel(highlightListPassage(m_highlight->content), m_containerView);
    QFont plain;
    plain.setPixelSize(15);
    m_highlightLabel->setFont(plain);
    m_highlightLabel->setWordWrap(true);
    // At most three lines: the label is as high as three of them.
    Platform::setFrame(m_highlightLabel, QRectF(20, 20, width - 40, 70));
    m_highlightLabel->setMaximumHeight(3 * QFontMetrics(plain).lineSpacing());
    m_highlightLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    configureNavBar();

    m_willShow = Platform::NotificationCenter::defaultCenter().addObserver(
        Platform::UIKeyboard::willShowNotification, [weak](const QString&, const QVariant& info) {
            if (const auto self = weak.lock()) {
                self->keyboardWillShow(info.toMap());
            }
        });
    m_willHide = Platform::NotificationCenter::defaultCenter().addObserver(
        Platform::UIKeyboard::willHideNotification, [weak](const QString&, const QVariant&) {
            if (const auto self = weak.lock()) {
                self->keyboardWillHide();
            }
        });
}

// Colours the bar for the current night mode and puts Save on the right. Without a navigation
// controller the bar is skipped, but the button is still set on the navigation item.
void AddHighlightNote::configureNavBar() {
    const bool night = m_reader->nightMode();
    if (const auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, false);
        // The bar's tint also colours the Save title.
        navigation->setStandardAppearance({night ? m_config->nightModeNavBackground : m_config->daysModeNavBackground,
                                           QColor(night ? Qt::white : Qt::black), m_config->tintColor,
                                           namedFont(QStringLiteral("Avenir-Light"), 17)});
    }
    const std::weak_ptr<AddHighlightNote> weak = std::static_pointer_cast<AddHighlightNote>(shared_from_this());
    navigationItem().setRightBarButtonItems({std::make_shared<Platform::UIBarButtonItem>(
        m_config->localizedSave, Platform::UIBarButtonItem::Style::plain, [weak] {
            if (const auto self = weak.lock()) {
                self->saveNote();
            }
        })});
}

// The scroll content is exactly as large as the scroll view, so the extra room to scroll comes
// from the bottom inset that keyboardWillShow sets.
void AddHighlightNote::layoutToBounds() {
    QWidget* root = view();
    const QRectF bounds(QPointF(), root->size());
    Platform::setFrame(m_scrollView, bounds);
    Platform::setFrame(m_containerView, bounds);
    m_scrollView->setContentSize(bounds.size());
}

void AddHighlightNote::viewWillAppear(bool animated) {
    Platform::UIViewController::viewWillAppear(animated);
    m_textView->setFocus();
    // The presentation gives its view the focus once the view shows, after this: the text
    // view takes it back then, so that what a person types at once is the note.
    QMetaObject::invokeMethod(
        m_textView, [textView = QPointer<QPlainTextEdit>(m_textView)] {
            if (textView && textView->isVisible()) {
                textView->setFocus(Qt::OtherFocusReason);
            }
        },
        Qt::QueuedConnection);
}

// Makes room under the content for the keyboard. Only the height of the converted frame is used: a
// keyboard 260 high gives a bottom inset of 260, the other insets stay as they are, and a
// notification without a frame gives 0.
void AddHighlightNote::keyboardWillShow(const QVariantMap& userInfo) {
    // The desktop stand-in tells the keyboard's end frame, in window coordinates.
    const QRectF frame = userInfo.value(Platform::UIKeyboard::frameEndUserInfoKey).toRectF();
    const QRectF converted(view()->mapFrom(view()->window(), frame.topLeft().toPoint()), frame.size());
    Platform::UIEdgeInsets inset = m_scrollView->contentInset();
    inset.bottom = converted.height();
    m_scrollView->setContentInset(inset);
}

void AddHighlightNote::keyboardWillHide() {
    m_scrollView->setContentInset({});
}

// Runs before the text view is fitted to an edit. The first edit just sets m_resizedTextView;
// later ones also scroll. With a scroll view 700 high and a keyboard inset of 260, 440 is visible,
// so a text view ending at 730 scrolls to 290, while one ending at 200 gives a negative value and
// stays at 0.
void AddHighlightNote::textViewWillChange() {
    const QRectF frame = Platform::frame(m_textView);
    Platform::setFrame(m_textView, frame.adjusted(0, 0, 0, 30));
    if (m_resizedTextView) {
        // The text view's end into view.
        const QRectF grown = Platform::frame(m_textView);
        const double visible = m_scrollView->height() - m_scrollView->contentInset().bottom;
        m_scrollView->setContentOffset(QPointF(0, std::max(0.0, grown.bottom() - visible)), true);
    } else {
        m_resizedTextView = true;
    }
}

// Replaces the provisional growth of 30 with the height the text needs. The document of a
// QPlainTextEdit reports its height in lines, not pixels, hence the multiplication: 4 lines of 18
// give 4 * 18 + 15 = 87. The width can grow but never falls below the present one.
void AddHighlightNote::textViewDidChange() {
    const QRectF frame = Platform::frame(m_textView);
    const QSizeF fitted = m_textView->document()->size();
    const double lineHeight = QFontMetricsF(m_textView->font()).lineSpacing();
    Platform::setFrame(m_textView, QRectF(frame.topLeft(), QSizeF(std::max(fitted.width(), frame.width()),
                                                                   fitted.height() * lineHeight + 15)));
}

// Stores the note and closes the screen. An empty text on a new highlight sets neither the note
// nor the flag, so nothing is persisted and viewWillDisappear removes the mark, just as if the
// person had left without saving.
void AddHighlightNote::saveNote() {
    const QString text = m_textView->toPlainText();
    if (!text.isEmpty()) {
        m_highlight->noteForHighlight = text;
        m_highlightSaved = true;
    } else if (isEditHighlight) {
        // A note emptied and saved is a note taken away; the mark stays.
        m_highlight->noteForHighlight.reset();
        m_highlightSaved = true;
    }
    if (m_highlightSaved) {
        m_highlight->persist(*m_config);
    }
    zEREZed::dismiss(*this);
}

// A new highlight is already marked on the page while its note is written. Leaving without a save
// takes that mark away again; an existing highlight stays, whatever happened to its note.
void AddHighlightNote::viewWillDisappear(bool animated) {
    Platform::UIViewController::viewWillDisappear(animated);
    if (m_highlightSaved || isEditHighlight) {
        return;
    }
    const auto center = m_reader->readerCenter();
    if (const auto cell = center ? center->currentPage() : nullptr) {
        // The removal is asynchronous and may go on after this screen is gone, so the task
        // captures the cell itself and nothing of the editor.
        Platform::Task<void>::on(Platform::MainActor::shared(), [cell]() -> Platform::Async<void> {
            co_await cell->removeThisHighlight();
        });
    }
}

} // namespace zEREZed
