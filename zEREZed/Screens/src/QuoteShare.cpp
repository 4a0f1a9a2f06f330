/*
 * Builds a square card that shows a book quote with title, author and logo over a chosen
 * background, and shares a picture of it together with a text. The constructor cleans the quote;
 * viewDidLoad creates the views, fills m_dataSource with backgrounds and puts the first one on the
 * card. selectBackground then recolours the card and keeps m_selectedIndex in step with the strip
 * of thumbnails below it. The share button leads through shareQuote to shareContent, which grabs
 * the card as it looks at that moment.
 */
#include <zEREZed/Screens/QuoteShare.h>

#include "QuoteShareDetail.h"

#include <zEREZed/Screens/QuoteCardText.h>
#include <zEREZed/ViewControllerHelpers.h>

#include <Platform/UI/UIBarButtonItem.h>
#include <Platform/UI/UINavigationController.h>
#include <Platform/UI/UIView.h>
#include <Platform/UI/UIViewAnimation.h>
#include <Platform/UI/UIWindowScene.h>

#include <QEvent>
#include <QRegularExpression>

#include <cmath>

namespace zEREZed {

using detail::padSized;
using detail::tintedBundleImage;

namespace {

constexpr double cardMargin = 15;
constexpr double stripHeight = 90;
constexpr double dissolveSeconds = 0.4;

} // namespace

// Watches the root view for resizes. It holds a plain reference to the screen, so it must not
// outlive it.
struct QuoteShare::ResizeFilter final : QObject {
    explicit ResizeFilter(QuoteShare& screen) : screen(screen) {}
    bool eventFilter(QObject*, QEvent* event) override {
        // On phone-sized screens the strip follows the width.
        if (event->type() == QEvent::Resize && !padSized() && screen.m_collectionView) {
            QRectF frame = Platform::frame(screen.m_collectionView);
            frame.setWidth(screen.view()->width());
            Platform::setFrame(screen.m_collectionView, frame);
        }
        // Returning false lets the root view handle the resize itself as well.
        return false;
    }
    QuoteShare& screen;
};

// Takes line feeds and markup tags out of the text: "<i>Call</i> me" becomes "Call me". A "<" with
// no ">" after it stays. The patterns are static, so they are built once and not on each call.
QString QuoteShare::cleanedQuote(const QString& text) {
    static const QRegularExpression lineFeeds(QStringLiteral("\n"));
    static const QRegularExpression tags(QStringLiteral("<[^>]+>"));
    QString cleaned = text;
    cleaned.replace(lineFeeds, QString());
    cleaned.replace(tags, QString());
    return cleaned;
}

QuoteShare::QuoteShare(const QString& shareText, std::shared_ptr<ReaderConfiguration> readerConfig,
                       std::shared_ptr<EPUBReader> reader, ePUB::BookPtr book)
    : quoteText(cleanedQuote(shareText)),
      m_config(std::move(readerConfig)),
      m_reader(std::move(reader)),
      m_book(std::move(book)),
      m_layout(std::make_shared<Platform::UICollectionViewFlowLayout>()),
      m_imagePicker(std::make_shared<Platform::UIImagePickerController>()) {}

QuoteShare::~QuoteShare() {
    // viewIfLoaded is asked instead of view(), so that destroying a screen whose view was not
    // loaded does not load it now.
    if (QWidget* root = viewIfLoaded(); root && m_resizeFilter) {
        root->removeEventFilter(m_resizeFilter.get());
    }
}

bool QuoteShare::nightMode() const {
    return m_reader->nightMode();
}

Platform::UICollectionView* QuoteShare::collectionView() {
    if (!m_collectionView) {
        // Its parent is the root view, so asking for it loads the view.
        m_collectionView = new Platform::UICollectionView(m_layout, view());
    }
    return m_collectionView;
}

void QuoteShare::viewDidLoad() {
    Platform::UIViewController::viewDidLoad();
    QWidget* root = view();
    // The screen owns its bar items, so their callbacks hold it weakly; a strong pointer would
    // form a cycle and keep the screen alive. shared_from_this needs the screen to be owned by a
    // shared_ptr already.
    std::weak_ptr<QuoteShare> weak = std::static_pointer_cast<QuoteShare>(shared_from_this());

    auto close = std::make_shared<Platform::UIBarButtonItem>(QString(), Platform::UIBarButtonItem::Style::plain, [weak] {
        if (const auto self = weak.lock()) {
            zEREZed::dismiss(*self);
        }
    });
    if (auto image = tintedBundleImage(QStringLiteral("icon-navbar-close"), m_config->tintColor)) {
        close->setImage(*image);
    }
    navigationItem().setLeftBarButtonItem(close);
    configureNavBar();
    navigationItem().setRightBarButtonItems({std::make_shared<Platform::UIBarButtonItem>(
        m_config->localizedShare, Platform::UIBarButtonItem::Style::plain, [weak] {
            if (const auto self = weak.lock()) {
                self->shareQuote();
            }
        })});

    // The card's side is the screen width on a phone. On a pad-sized screen it is the width of the
    // preferred content size, 400.
    double side = Platform::UIScreen::main().bounds().width();
    if (padSized()) {
        setPreferredContentSize(QSize(400, 600));
        side = preferredContentSize().width();
    }
    m_card = new QWidget(root);
    Platform::setFrame(m_card, QRectF(0, 0, side, side));
    Platform::setBackgroundColor(m_card, m_config->menuSeparatorColor);
    m_imageView = new Platform::UIImageView({}, m_card);
    Platform::setFrame(m_imageView, QRectF(0, 0, side, side));

    m_quoteLabel = new QuoteCardText(m_card);
    m_quoteLabel->setText(quoteText, namedFont(QStringLiteral("Andada-Regular"), 26));
    m_quoteLabel->setMinimumScaleFactor(0.3);

    const ePUB::Metadata& metadata = m_book->metadata;
    m_titleLabel = new QuoteCardText(m_card);
    // value(0) gives a default string for a book without titles, where first() would not be
    // allowed.
    m_titleLabel->setText(metadata.titles.value(0), namedFont(QStringLiteral("Lato-Bold"), 15));
    m_titleLabel->setNumberOfLines(1);
    m_titleLabel->setMinimumScaleFactor(0.8);

    m_authorLabel = new QuoteCardText(m_card);
    const QString author = metadata.creators.isEmpty() ? QString() : metadata.creators.first().name;
    // Two runs in one label let the "by" word be italic and the name regular, while both shrink
    // together.
    m_authorLabel->setRuns({{m_config->localizedShareBy + u' ', namedFont(QStringLiteral("Lato-Italic"), 15)},
                            {author, namedFont(QStringLiteral("Lato-Regular"), 15)}});
    m_authorLabel->setNumberOfLines(1);
    m_authorLabel->setMinimumScaleFactor(0.5);

    m_logo = m_config->quoteCustomLogoImage;
    m_logoImageView = new Platform::UIImageView(m_logo.value_or(Platform::Image()), m_card);
    m_logoImageView->setContentMode(Platform::UIViewContentMode::center);
    // The labels must have their text and fonts, and m_logo its value, before this call, because
    // the layout reads the line heights and the logo height.
    layoutCard();

    m_layout->sectionInset = {0, cardMargin, 0, cardMargin};
    m_layout->minimumLineSpacing = 15;
    m_layout->minimumInteritemSpacing = 0;
    m_layout->scrollDirection = Platform::UICollectionViewFlowLayout::ScrollDirection::horizontal;

    const QColor background = nightMode() ? m_config->nightModeBackground : QColor(Qt::white);
    Platform::setBackgroundColor(root, background);
    // The configured backgrounds come first and the built-in ones follow, so index 0 is a
    // configured one whenever there is one.
    m_dataSource = m_config->quoteCustomBackgrounds;
    if (m_config->quotePreserveDefaultBackgrounds) {
        createDefaultBackgrounds();
    }
    Platform::UICollectionView* strip = collectionView();
    // The cell class has to be registered before the data source is set, since the strip dequeues
    // its cells by that identifier.
    registerCells(*strip);
    Platform::setBackgroundColor(strip, background);
    Platform::setFrame(strip, QRectF(0, side + 15, side, stripHeight));
    strip->setDataSource(std::static_pointer_cast<Platform::UICollectionViewDataSource>(weak.lock()));
    strip->setDelegate(std::static_pointer_cast<Platform::UICollectionViewDelegate>(weak.lock()));
    strip->show();
    m_resizeFilter = std::make_unique<ResizeFilter>(*this);
    root->installEventFilter(m_resizeFilter.get());

    m_imagePicker->setDelegate(std::static_pointer_cast<Platform::UIImagePickerController::Delegate>(weak.lock()));
    // This comes last because it needs the finished card and the filled background list. An empty
    // list leaves the card on its separator colour.
    selectBackground(0);
}

// The card's constraints, solved for its fixed square: "V:|-40-[quote]-20-[title]",
// "V:[title]-0-[author]", "V:[author]-25-[logo(L)]-18-|" and every row 15 from both sides.
// Title and author keep the height of their line; the quote, which gives way first, takes
// what is left and shrinks its type to fit.
void QuoteShare::layoutCard() {
    const double side = m_card->width();
    const double width = std::max(0.0, side - 2 * cardMargin);
    const double logoHeight = m_logo ? std::trunc(m_logo->size().height()) : 0;
    const double logoTop = side - 18 - logoHeight;
    const double authorTop = logoTop - 25 - m_authorLabel->lineHeight();
    const double titleTop = authorTop - m_titleLabel->lineHeight();
    // A tall logo on a small card could push the title above the quote's top; the quote then gets
    // height 0 instead of a negative one.
    const double quoteHeight = std::max(0.0, titleTop - 20 - 40);
    Platform::setFrame(m_quoteLabel, QRectF(cardMargin, 40, width, quoteHeight));
    Platform::setFrame(m_titleLabel, QRectF(cardMargin, titleTop, width, authorTop - titleTop));
    Platform::setFrame(m_authorLabel, QRectF(cardMargin, authorTop, width, logoTop - 25 - authorTop));
    Platform::setFrame(m_logoImageView, QRectF(cardMargin, logoTop, width, logoHeight));
}

Platform::UIStatusBarStyle QuoteShare::preferredStatusBarStyle() const {
    return nightMode() ? Platform::UIStatusBarStyle::lightContent : Platform::UIStatusBarStyle::default_;
}

Platform::UIInterfaceOrientationMask QuoteShare::supportedInterfaceOrientations() const {
    return Platform::UIInterfaceOrientationMask::portrait;
}

bool QuoteShare::shouldAutorotate() const {
    return false;
}

// Styles the bar for day or night. A screen shown without a navigation controller has no bar, so
// there is nothing to do.
void QuoteShare::configureNavBar() {
    const auto navigation = navigationController();
    if (!navigation) {
        return;
    }
    const bool night = nightMode();
    navigation->setNavigationBarHidden(false, false);
    navigation->setStandardAppearance({night ? m_config->nightModeNavBackground : m_config->daysModeNavBackground,
                                       QColor(night ? Qt::white : Qt::black), m_config->tintColor,
                                       namedFont(QStringLiteral("Avenir-Light"), 17)});
    navigation->navigationBar()->setFont(namedFont(QStringLiteral("Avenir-Light"), 17));
}

void QuoteShare::createDefaultBackgrounds() {
    m_dataSource.append(builtInQuoteBackgrounds());
}

// Puts the background with this index on the card and moves the selection mark in the strip. The
// index counts backgrounds, not strip items. One outside the list, which includes any index into
// an empty list, changes nothing.
void QuoteShare::selectBackground(int index) {
    if (index < 0 || index >= m_dataSource.size()) {
        return;
    }
    // The reference points into m_dataSource, so the list must not change before the function is
    // done with it.
    const QuoteImage& choice = m_dataSource.at(index);
    const QColor textColor = choice.textColor.value_or(QColor(Qt::white));

    // The cross-dissolve: the card as it was fades out over the card as it is now.
    QPointer<QWidget> before;
    // The snapshot has to be taken before the colours and the image change below. While the card
    // is not visible, as during viewDidLoad, there is nothing to fade from and the change is
    // immediate.
    if (m_card->isVisible()) {
        auto* snapshot = new Platform::UIImageView(Platform::Image(m_card->grab().toImage(), m_card->devicePixelRatioF()),
                                                   m_card);
        Platform::setFrame(snapshot, QRectF(QPointF(), m_card->size()));
        snapshot->show();
        before = snapshot;
    }

    Platform::setBackgroundColor(m_card, choice.backgroundColor);
    Platform::setAlpha(m_imageView, choice.alpha.value_or(1));
    // A background without an image sets an empty one, so that the picture of the previous choice
    // does not stay on the card.
    m_imageView->setImage(choice.image.value_or(Platform::Image()));
    for (QuoteCardText* label : {m_quoteLabel, m_titleLabel, m_authorLabel}) {
        label->setTextColor(textColor);
    }
    if (m_logo) {
        // The tint starts from the untouched m_logo each time, so colours do not build up over
        // several choices.
        m_logoImageView->setImage(tinted(*m_logo, textColor).value_or(Platform::Image()));
    }
    if (before) {
        // The snapshot must lie above the labels and the image to cover them while it fades. The
        // guarded pointer covers the case that the card, its parent, is destroyed before the
        // animation ends.
        before->raise();
        Platform::animate(
            dissolveSeconds, [before] { Platform::setAlpha(before, 0); },
            [before](bool) {
                if (before) {
                    before->deleteLater();
                }
            });
    }

    const int previous = std::exchange(m_selectedIndex, index);
    if (previous != index && m_collectionView) {
        // Strip item 0 is the camera, so background n sits at item n + 1: going from background 2
        // to 4 restyles items 3 and 5. An item without a cell at present is skipped; cellForItem
        // styles it from m_selectedIndex when it is next asked for.
        for (const int item : {previous + 1, index + 1}) {
            if (Platform::UICollectionViewCell* cell = m_collectionView->cellForItem({0, item})) {
                styleCell(*cell, item);
            }
        }
    }
}

// Collects the subject, the text and the picture. For a title "Emma", an author "Jane Austen" and
// the word "by", the text is "Emma ", a line feed and "by Jane Austen", then the web link on its
// own line if one is configured. The result is empty when there is no card yet, the card has no
// area or the grab fails.
std::optional<QuoteShare::ShareContent> QuoteShare::shareContent() {
    const ePUB::Metadata& metadata = m_book->metadata;
    const std::optional<QString> title = metadata.titles.isEmpty() ? std::nullopt : std::optional(metadata.titles.first());
    const QString author = metadata.creators.isEmpty() ? QString() : metadata.creators.first().name;

    QString subject = m_config->localizedShareHighlightSubject;
    if (title) {
        subject += QStringLiteral(" \u201C") + *title + QStringLiteral("\u201D");
    }
    QString text = title.value_or(QString()) + QStringLiteral(" \n") + m_config->localizedShareBy + u' ' + author;
    if (m_config->localizedShareWebLink) {
        text += u'\n' + m_config->localizedShareWebLink->toString(QUrl::FullyEncoded);
    }

    if (!m_card || m_card->size().isEmpty()) {
        return std::nullopt;
    }
    const QImage picture = m_card->grab().toImage();
    if (picture.isNull()) {
        return std::nullopt;
    }
    // The pixel ratio goes along with the picture, so a 400 wide card grabbed as 800 pixels at
    // ratio 2 still counts as 400 wide.
    return ShareContent{SharingProvider(subject, text), Platform::Image(picture, picture.devicePixelRatioF())};
}

void QuoteShare::shareQuote() {
    auto content = shareContent();
    if (!content) {
        return;
    }
    // The desktop's share sheet offers copying and saving, neither mail nor a social post:
    // the provider answers them with its text.
    Platform::ShareItems items;
    // std::get throws if the provider answers with anything but a string, so its answer for this
    // activity type has to stay a QString.
    items.texts.append(std::get<QString>(
        content->provider.itemForActivityType(Platform::UIActivityViewController::copyToPasteboard)));
    items.images.append(content->picture);
    Platform::Sharing::current()->share(*this, std::move(items), {});
}

} // namespace zEREZed
