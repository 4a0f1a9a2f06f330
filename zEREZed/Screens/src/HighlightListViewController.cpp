/*
 * Shows a book's highlights as table rows with a date, the passage and an optional note, and lets
 * the reader open or delete one. viewDidLoad loads the highlights, then connects the table to this
 * object as data source and delegate. Row heights come from rowHeight and label frames from
 * cellForItem, two separate calculations that must use the same widths, fonts and margins.
 * Selecting a row turns the reader to the highlight's page and dismisses the list. A left swipe
 * goes to commit, which removes the highlight from the visible page, the store and the list.
 */
#include <zEREZed/Screens/HighlightListViewController.h>

#include <zEREZed/HighlightListText.h>
#include <zEREZed/ReaderFonts.h>
#include <zEREZed/Screens/ReaderListCell.h>
#include <zEREZed/ViewControllerHelpers.h>

#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/UI/UICollectionViewLayout.h>
#include <Platform/UI/UIGestureRecognizer.h>
#include <Platform/UI/UIView.h>

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>

#include <climits>
#include <cmath>
#include <cstdio>

namespace zEREZed {

namespace {

// Dynamic property that marks a row's labels so they can be found when a cell is reused. A child
// without it reads as 0, so a tag of 0 would match unmarked children.
const char* const tagProperty = "highlightListTag";

/// The passage label: draws its attributed text, which a plain label cannot underline in a
/// colour of its own.
class PassageLabel final : public QWidget {
public:
    // Mouse events pass through the label to what lies beneath, so the text does not block taps on
    // the row.
    explicit PassageLabel(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }
    /// The label keeps the document as its child.
    void setDocument(std::unique_ptr<QTextDocument> document) {
        // A reused cell brings a document from its former row, which is replaced here. The new
        // document must not be null.
        delete m_document;
        m_document = document.release();
        m_document->setParent(this);
        update();
    }
    const QTextDocument* document() const { return m_document; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (m_document) {
            QPainter painter(this);
            m_document->drawContents(&painter, QRectF(QPointF(), size()));
        }
    }

private:
    QTextDocument* m_document = nullptr;
};

QFont passageFont() {
    return namedFont(QStringLiteral("Avenir-Light"), 16);
}

// Used both to measure the note and to draw it; with differing fonts the measured height would not
// fit the text.
QFont noteFont() {
    QFont font;
    font.setPixelSize(14);
    return font;
}

/// The height the note takes at `width` with at most `lines` lines (0: no limit).
double noteHeight(const QString& note, double width, int lines) {
    const QFontMetrics metrics(noteFont());
    // The huge height leaves only the width to limit the text, and halving INT_MAX leaves room for
    // the rectangle's own arithmetic. A width below 1 is raised to 1.
    const double full = metrics.boundingRect(QRect(0, 0, std::max(1, int(width)), INT_MAX / 2), Qt::TextWordWrap, note)
                            .height();
    // With a line spacing of 17 and a limit of 3, a long note is cut to 51, while a one-line note
    // keeps its own height.
    return lines > 0 ? std::min(full, double(lines * metrics.lineSpacing())) : full;
}

// Returns the child of content with this tag and type, or builds one with make. Reused cells thus
// keep their labels instead of stacking new ones. make has to parent the label to content, or the
// next search will not find it.
template <class Label>
Label* tagged(QWidget* content, int tag, const std::function<Label*()>& make) {
    for (QObject* child : content->children()) {
        if (child->property(tagProperty).toInt() == tag) {
            if (auto* label = dynamic_cast<Label*>(child)) {
                return label;
            }
        }
    }
    Label* label = make();
    label->setProperty(tagProperty, tag);
    // A widget added to a parent that is already visible stays hidden until shown.
    label->show();
    return label;
}

} // namespace

// Watches the table for size changes. It holds a plain reference to the list, which owns it, so it
// must not be called once the list is gone.
struct HighlightListViewController::ResizeFilter final : QObject {
    explicit ResizeFilter(HighlightListViewController& list) : list(list) {}
    bool eventFilter(QObject*, QEvent* event) override {
        // A new size (a turned screen) rebuilds every row at the new width.
        if (event->type() == QEvent::Resize) {
            if (Platform::UITableView* table = list.tableView()) {
                // Row sizes depend on the width, so the layout drops the old ones before the rows
                // are built again.
                table->collectionViewLayout().invalidateLayout();
                table->reloadData();
            }
        }
        // False lets the table handle the event as well.
        return false;
    }
    HighlightListViewController& list;
};

HighlightListViewController::HighlightListViewController(std::shared_ptr<EPUBReader> reader,
                                                         std::shared_ptr<ReaderConfiguration> readerConfig)
    : m_config(std::move(readerConfig)), m_reader(std::move(reader)) {}

// Detaches the filter while it still exists. The view may not have been loaded, in which case
// there is nothing to detach.
HighlightListViewController::~HighlightListViewController() {
    if (QWidget* table = viewIfLoaded(); table && m_resizeFilter) {
        table->removeEventFilter(m_resizeFilter.get());
    }
}

// Null until the view is loaded. The cast relies on loadView creating a UITableView.
Platform::UITableView* HighlightListViewController::tableView() const {
    return static_cast<Platform::UITableView*>(viewIfLoaded());
}

std::unique_ptr<QWidget> HighlightListViewController::loadView() {
    return std::make_unique<Platform::UITableView>();
}

// Prefers the reader held by the container and falls back to the one given to the constructor.
// Without a book or a book name the result is an empty string.
QString HighlightListViewController::bookId() const {
    const auto container = m_reader->readerContainer();
    const auto owner = container && container->reader() ? container->reader() : m_reader;
    const auto book = owner->book();
    if (!book || !book->name) {
        return {};
    }
    return Highlight::bookIdForName(*book->name);
}

void HighlightListViewController::viewDidLoad() {
    Platform::UIViewController::viewDidLoad();
    Platform::UITableView* table = tableView();
    table->registerCell<ReaderListCell>(reuseIdentifier);
    Platform::setBackgroundColor(table, m_reader->nightMode() ? m_config->nightModeMenuBackground
                                                              : m_config->menuBackgroundColor);
    auto layout = std::make_shared<Platform::UICollectionViewFlowLayout>();
    layout->minimumLineSpacing = 0;
    layout->minimumInteritemSpacing = 0;
    table->setCollectionViewLayout(layout);
    // Filled before the data source is set, so the table finds the rows when it first asks.
    highlights = Highlight::allByBookId(*m_config, bookId(), std::nullopt);
    // Needs the list to be owned by a shared_ptr already; shared_from_this throws otherwise.
    const auto self = std::static_pointer_cast<HighlightListViewController>(shared_from_this());
    table->setDataSource(self);
    table->setDelegate(self);
    m_resizeFilter = std::make_unique<ResizeFilter>(*this);
    table->installEventFilter(m_resizeFilter.get());

    // Swiping a row to the left deletes it: a drag mostly sideways over a quarter of the width.
    std::weak_ptr<HighlightListViewController> weak = self;
    // The row under the drag's start, shared by the copies of the action the recognizer runs.
    auto start = std::make_shared<std::optional<Platform::IndexPath>>();
    auto* swipe = new Platform::UIPanGestureRecognizer([weak, start](Platform::UIGestureRecognizer& recognizer) {
        const auto list = weak.lock();
        Platform::UITableView* table = list ? list->tableView() : nullptr;
        if (!table) {
            return;
        }
        auto& pan = static_cast<Platform::UIPanGestureRecognizer&>(recognizer);
        // The drag may have moved before it is recognised, so the translation is subtracted to get
        // the point where it began. The row is fixed at that moment, whatever row the pointer ends
        // on.
        if (pan.state() == Platform::UIGestureRecognizer::State::began) {
            *start = table->indexPathForItem(table->contentPoint(pan.location(table) - pan.translation(table)));
        } else if (pan.state() == Platform::UIGestureRecognizer::State::ended && *start) {
            const QPointF moved = pan.translation(table);
            // On a table 400 wide, a move of (-120, 50) deletes: 120 is over 100, and 50 is under
            // 60. A move of (-120, 70) is too steep and does nothing.
            if (-moved.x() > table->width() / 4.0 && std::abs(moved.y()) < -moved.x() / 2.0) {
                list->commit(EditingStyle::delete_, **start);
            }
            start->reset();
        }
    });
    Platform::addGestureRecognizer(table, swipe);
}

// Builds the passage as laid-out text. rowHeight measures this document and cellForItem shows one
// built the same way, so a change here affects both together.
std::unique_ptr<QTextDocument> HighlightListViewController::passageDocument(const Highlight& highlight,
                                                                            double width) const {
    auto document = std::make_unique<QTextDocument>();
    // Qt's default margin would add to the measured height and shift the text away from the date's
    // left edge.
    document->setDocumentMargin(0);
    document->setDefaultFont(passageFont());
    // Qt reads a negative text width as no wrapping, so a very narrow table must not lead to one.
    document->setTextWidth(std::max(1.0, width));
    QTextCursor cursor(document.get());
    QTextBlockFormat block;
    block.setLineHeight(3, QTextBlockFormat::LineDistanceHeight);
    cursor.setBlockFormat(block);
    const bool night = m_reader->nightMode();
    QTextCharFormat format;
    format.setFont(passageFont());
    format.setForeground(night ? m_config->menuTextColor : QColor(Qt::black));
    const QColor color = HighlightStyles::colorForStyle(highlight.type, night);
    // An underline highlight puts its colour in the line under the text; the other types use it as
    // the background.
    if (highlight.type == int(HighlightStyle::underline)) {
        format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
        format.setUnderlineColor(color);
    } else {
        format.setBackground(color);
    }
    cursor.insertText(highlightListPassage(highlight.content), format);
    return document;
}

// The 66 is the 46 above the passage plus 20 below it. A passage 60 high with a note 34 high gives
// 160: cellForItem starts the note at 46 + 60 + 10 = 116, it ends at 150, and 10 remain. The 40
// taken off the width is the margin of 20 on either side.
double HighlightListViewController::rowHeight(const Highlight& highlight, double width) const {
    double height = passageDocument(highlight, width - 40)->size().height() + 66;
    if (highlight.noteForHighlight) {
        // Measured without the label's three-line limit.
        height += noteHeight(*highlight.noteForHighlight, width - 40, 0);
    }
    return height;
}

// Searches direct children and returns null when none has the tag. The cast holds because the tag
// is put on widgets by tagged.
QWidget* HighlightListViewController::labelWithTag(const Platform::UICollectionViewCell& cell, int tag) {
    for (QObject* child : cell.contentView()->children()) {
        if (child->property(tagProperty).toInt() == tag) {
            return static_cast<QWidget*>(child);
        }
    }
    return nullptr;
}

int HighlightListViewController::numberOfItems(Platform::UICollectionView&, int) {
    return int(highlights.size());
}

// Fills a cell that may have shown another row before, so colours, texts and frames are set again.
// A path outside the list gets a cell with its labels untouched.
Platform::UICollectionViewCell* HighlightListViewController::cellForItem(Platform::UICollectionView& collectionView,
                                                                        const Platform::IndexPath& path) {
    auto* cell = static_cast<ReaderListCell*>(collectionView.dequeueReusableCell(reuseIdentifier, path));
    Platform::setBackgroundColor(cell, std::nullopt);
    const bool night = m_reader->nightMode();
    cell->setSeparatorColor(night ? m_config->nightModeSeparatorColor : m_config->menuSeparatorColor);
    if (!inside(path)) {
        return cell;
    }
    const Highlight& highlight = *highlights.at(path.row());
    QWidget* content = cell->contentView();
    const double width = collectionView.width() - 40;

    auto* date = tagged<QLabel>(content, dateTag, [&] {
        auto* label = new QLabel(content);
        label->setFont(namedFont(QStringLiteral("Avenir-Medium"), 12));
        Platform::setFrame(label, QRectF(0, 0, width, 16));
        return label;
    });
    date->setText(highlightListDate(highlight.date, m_config->localizedHighlightsDateFormat));
    QPalette palette = date->palette();
    // At night the date is white at alpha 77 of 255, about 30 percent.
    palette.setColor(QPalette::WindowText, night ? QColor(255, 255, 255, 77) : QColor(170, 170, 170));
    date->setPalette(palette);
    // Keeps the height of 16 given at creation, so the date ends at 36, 10 above the passage.
    Platform::setFrame(date, QRectF(20, 20, width, Platform::frame(date).height()));

    auto* passage = tagged<PassageLabel>(content, passageTag, [&] { return new PassageLabel(content); });
    passage->setDocument(passageDocument(highlight, width));
    Platform::setFrame(passage, QRectF(20, 46, width, passage->document()->size().height()));

    QWidget* existingNote = labelWithTag(*cell, noteTag);
    if (highlight.noteForHighlight) {
        auto* note = tagged<QLabel>(content, noteTag, [&] {
            auto* label = new QLabel(content);
            label->setFont(noteFont());
            label->setWordWrap(true);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            QPalette gray = label->palette();
            gray.setColor(QPalette::WindowText, QColor(128, 128, 128));
            label->setPalette(gray);
            return label;
        });
        note->setText(*highlight.noteForHighlight);
        // Limited to three lines here, though the row's height allows for the full note.
        Platform::setFrame(note, QRectF(20, 46 + Platform::frame(passage).height() + 10, width,
                                        noteHeight(*highlight.noteForHighlight, width, 3)));
    } else if (existingNote) {
        // A note left from the cell's last row goes.
        existingNote->deleteLater();
        // deleteLater leaves the label among the children until the event loop runs. Clearing the
        // tag keeps a reuse before then from picking up a label about to be deleted.
        existingNote->setProperty(tagProperty, QVariant());
        existingNote->hide();
    }
    return cell;
}

// Takes the full table width, since rowHeight subtracts the margins itself. A path outside the
// list gets the height of an empty row.
std::optional<QSizeF> HighlightListViewController::sizeForItem(Platform::UICollectionView& collectionView,
                                                               Platform::UICollectionViewLayout&,
                                                               const Platform::IndexPath& path) {
    const double width = collectionView.width();
    return QSizeF(width, inside(path) ? rowHeight(*highlights.at(path.row()), width) : 66);
}

// Without a reader centre there is no page to turn, so the list just closes.
void HighlightListViewController::didSelectItem(Platform::UICollectionView&, const Platform::IndexPath& path) {
    if (!inside(path)) {
        return;
    }
    const auto center = m_reader->readerCenter();
    if (!center) {
        zEREZed::dismiss(*this);
        return;
    }
    // Self, centre and highlight are captured by value, because the turn is awaited and the list's
    // rows may change meanwhile. The list is dismissed after the page change has finished.
    auto turn = [self = std::static_pointer_cast<HighlightListViewController>(shared_from_this()), center,
                 highlight = highlights.at(path.row())]() -> Platform::Async<void> {
        co_await center->changePageWithFragment(highlight->page, highlight->highlightId, false);
        zEREZed::dismiss(*self);
    };
    Platform::Task<void>::on(Platform::MainActor::shared(), turn);
}

// Handles deletion alone; other styles and paths outside the list do nothing.
void HighlightListViewController::commit(EditingStyle style, const Platform::IndexPath& path) {
    if (style != EditingStyle::delete_ || !inside(path)) {
        return;
    }
    // Taken out before removeAt below, as the highlight is still needed after its row is looked
    // up.
    const auto highlight = highlights.at(path.row());
    const auto center = m_reader->readerCenter();
    // The page's own markup needs changing only if the highlight's page is the one showing;
    // otherwise cell is null.
    const auto cell = center && center->currentPageNumber() == highlight->page ? center->currentPage() : nullptr;
    if (cell) {
        auto remove = [cell, id = highlight->highlightId]() -> Platform::Async<void> {
            // Asked for when the task runs, not when it is created. A missing page view ends in
            // the same message as a failed removal.
            const auto page = cell->pageView();
            // Awaited in a statement of its own: g++ 12 destroys the reply of a co_await inside
            // a conditional expression twice.
            std::optional<QString> removed;
            if (page) {
                removed = co_await page->removeHighlightById(id);
            }
            if (!removed) {
                std::fputs("Error removing Highlight from page\n", stdout);
                std::fflush(stdout);
            }
        };
        Platform::Task<void>::on(Platform::MainActor::shared(), remove);
    }
    // Gone from the person's highlights too, whether or not its page is on screen: else the
    // page would show it again when it next loads.
    highlight->remove(*m_config);
    highlights.removeAt(path.row());
    if (Platform::UITableView* table = tableView()) {
        // The rows below the deleted one move up, so their stored positions are dropped before the
        // reload.
        table->collectionViewLayout().invalidateLayout();
        table->reloadData();
    }
}

} // namespace zEREZed
