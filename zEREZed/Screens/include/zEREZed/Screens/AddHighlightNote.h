#pragma once

#include <zEREZed/EPUBReader.h>
#include <zEREZed/Highlight.h>

#include <Platform/NotificationCenter.h>
#include <Platform/UI/UIScrollView.h>
#include <Platform/UI/UIViewController.h>

#include <QLabel>
#include <QPlainTextEdit>

#include <memory>

namespace zEREZed {

/// The form in which the reader types a note for a highlight: the start of the passage, a
/// text view below it, Save on the right of the bar and a close button on its left. A new
/// highlight left without a saved note is taken back off the page.
class AddHighlightNote : public Platform::UIViewController {
public:
    AddHighlightNote(std::shared_ptr<Highlight> highlight, std::shared_ptr<EPUBReader> reader,
                     std::shared_ptr<ReaderConfiguration> readerConfig);
    ~AddHighlightNote() override;

    /// True when an existing note is edited (nothing is removed on leaving).
    bool isEditHighlight = false;
    bool highlightSaved() const { return m_highlightSaved; }

    QPlainTextEdit* textView() const { return m_textView; }
    QLabel* highlightLabel() const { return m_highlightLabel; }
    Platform::UIScrollView* scrollView() const { return m_scrollView; }

    /// Stores a non-empty text as the highlight's note and keeps the highlight with it (an
    /// edited note emptied is taken away); closes the editor either way.
    void saveNote();
    void keyboardWillShow(const QVariantMap& userInfo);
    void keyboardWillHide();
    /// Before a change: the text view grows; from the second change on it is scrolled to.
    void textViewWillChange();
    /// After a change: the text view fits its text.
    void textViewDidChange();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    /// The bar in the reader's day or night colours, its title font and tint, and Save on its right.
    void configureNavBar();
    /// The scroll view and its content follow the view's bounds.
    void layoutToBounds();
    struct ResizeFilter;

    std::shared_ptr<Highlight> m_highlight;
    std::shared_ptr<EPUBReader> m_reader;
    std::shared_ptr<ReaderConfiguration> m_config;
    QPlainTextEdit* m_textView = nullptr;
    QLabel* m_highlightLabel = nullptr;
    Platform::UIScrollView* m_scrollView = nullptr;
    QWidget* m_containerView = nullptr;
    bool m_highlightSaved = false;
    bool m_resizedTextView = false;
    Platform::NotificationCenter::Token m_willShow;
    Platform::NotificationCenter::Token m_willHide;
    std::unique_ptr<ResizeFilter> m_resizeFilter;
};

} // namespace zEREZed
