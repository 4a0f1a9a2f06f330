#include <zEREZed/Screens/QuoteShare.h>

#include "QuoteThumbnailCell.h"

#include <zEREZed/ImageTinting.h>
#include <zEREZed/Screens/HADiscreteSlider.h>
#include <zEREZed/Screens/QuoteCardText.h>
#include <zEREZed/ViewControllerHelpers.h>

#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/UI/CALayer.h>
#include <Platform/UI/UIAlertController.h>
#include <Platform/UI/UIBarButtonItem.h>
#include <Platform/UI/UIDevice.h>
#include <Platform/UI/UINavigationController.h>
#include <Platform/UI/UIView.h>
#include <Platform/UI/UIViewAnimation.h>
#include <Platform/UI/UIWindowScene.h>

#include <QEvent>
#include <QRegularExpression>

#include <cmath>

namespace zEREZed {

namespace {

constexpr double cardMargin = 15;
constexpr double stripHeight = 90;
constexpr double dissolveSeconds = 0.4;

QColor grey() {
    return QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.7f);
}

// A pad-sized screen: a pad, and the desktop, whose screen is at least as large; there the
// card keeps the pad's side instead of spanning the whole screen.
bool padSized() {
    const auto idiom = Platform::UIDevice::current().userInterfaceIdiom();
    return idiom == Platform::UIUserInterfaceIdiom::pad || idiom == Platform::UIUserInterfaceIdiom::mac;
}

std::optional<Platform::Image> tintedBundleImage(const QString& name, const QColor& colour) {
    const QImage image = bundleImage(name);
    if (image.isNull()) {
        return std::nullopt;
    }
    return tinted(Platform::Image(image), colour);
}

QWidget* pictureView(Platform::UICollectionViewCell& cell) {
    for (QObject* child : cell.contentView()->children()) {
        if (child->property("tag").toInt() == QuoteShare::pictureTag) {
            return static_cast<QWidget*>(child);
        }
    }
    return nullptr;
}

} // namespace

struct QuoteShare::ResizeFilter final : QObject {
    explicit ResizeFilter(QuoteShare& screen) : screen(screen) {}
    bool eventFilter(QObject*, QEvent* event) override {
        // On phone-sized screens the strip follows the width.
        if (event->type() == QEvent::Resize && !padSized() && screen.m_collectionView) {
            QRectF frame = Platform::frame(screen.m_collectionView);
            frame.setWidth(screen.view()->width());
            Platform::setFrame(screen.m_collectionView, frame);
        }
        return false;
    }
    QuoteShare& screen;
};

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
    m_titleLabel->setText(metadata.titles.value(0), namedFont(QStringLiteral("Lato-Bold"), 15));
    m_titleLabel->setNumberOfLines(1);
    m_titleLabel->setMinimumScaleFactor(0.8);

    m_authorLabel = new QuoteCardText(m_card);
    const QString author = metadata.creators.isEmpty() ? QString() : metadata.creators.first().name;
    m_authorLabel->setRuns({{m_config->localizedShareBy + u' ', namedFont(QStringLiteral("Lato-Italic"), 15)},
                            {author, namedFont(QStringLiteral("Lato-Regular"), 15)}});
    m_authorLabel->setNumberOfLines(1);
    m_authorLabel->setMinimumScaleFactor(0.5);

    m_logo = m_config->quoteCustomLogoImage;
    m_logoImageView = new Platform::UIImageView(m_logo.value_or(Platform::Image()), m_card);
    m_logoImageView->setContentMode(Platform::UIViewContentMode::center);
    layoutCard();

    m_layout->sectionInset = {0, cardMargin, 0, cardMargin};
    m_layout->minimumLineSpacing = 15;
    m_layout->minimumInteritemSpacing = 0;
    m_layout->scrollDirection = Platform::UICollectionViewFlowLayout::ScrollDirection::horizontal;

    const QColor background = nightMode() ? m_config->nightModeBackground : QColor(Qt::white);
    Platform::setBackgroundColor(root, background);
    m_dataSource = m_config->quoteCustomBackgrounds;
    if (m_config->quotePreserveDefaultBackgrounds) {
        createDefaultBackgrounds();
    }
    Platform::UICollectionView* strip = collectionView();
    strip->registerCell<QuoteThumbnailCell>(reuseIdentifier);
    Platform::setBackgroundColor(strip, background);
    Platform::setFrame(strip, QRectF(0, side + 15, side, stripHeight));
    strip->setDataSource(std::static_pointer_cast<Platform::UICollectionViewDataSource>(weak.lock()));
    strip->setDelegate(std::static_pointer_cast<Platform::UICollectionViewDelegate>(weak.lock()));
    strip->show();
    m_resizeFilter = std::make_unique<ResizeFilter>(*this);
    root->installEventFilter(m_resizeFilter.get());

    m_imagePicker->setDelegate(std::static_pointer_cast<Platform::UIImagePickerController::Delegate>(weak.lock()));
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

void QuoteShare::configureNavBar() {
    const auto navigation = navigationController();
    if (!navigation) {
        return;
    }
    const bool night = nightMode();
    navigation->setNavigationBarHidden(false, false);
    navigation->setStandardAppearance({night ? m_config->nightModeNavBackground : m_config->daysModeNavBackground,
                                       QColor(night ? Qt::white : Qt::black), m_config->tintColor});
    applyNavBarFont();
}

void QuoteShare::applyNavBarFont() {
    // Asking a navigation controller for its bar loads its view, and the first configuration
    // runs while that view is being loaded: the bar gets its font once it exists.
    const auto navigation = navigationController();
    if (navigation && navigation->isViewLoaded()) {
        navigation->navigationBar()->setFont(namedFont(QStringLiteral("Avenir-Light"), 17));
    }
}

void QuoteShare::viewWillAppear(bool animated) {
    Platform::UIViewController::viewWillAppear(animated);
    applyNavBarFont();
}

void QuoteShare::createDefaultBackgrounds() {
    m_dataSource.append(builtInQuoteBackgrounds());
}

void QuoteShare::selectBackground(int index) {
    if (index < 0 || index >= m_dataSource.size()) {
        return;
    }
    const QuoteImage& choice = m_dataSource.at(index);
    const QColor textColor = choice.textColor.value_or(QColor(Qt::white));

    // The cross-dissolve: the card as it was fades out over the card as it is now.
    QPointer<QWidget> before;
    if (m_card->isVisible()) {
        auto* snapshot = new Platform::UIImageView(Platform::Image(m_card->grab().toImage(), m_card->devicePixelRatioF()),
                                                   m_card);
        Platform::setFrame(snapshot, QRectF(QPointF(), m_card->size()));
        snapshot->show();
        before = snapshot;
    }

    Platform::setBackgroundColor(m_card, choice.backgroundColor);
    Platform::setAlpha(m_imageView, choice.alpha.value_or(1));
    m_imageView->setImage(choice.image.value_or(Platform::Image()));
    for (QuoteCardText* label : {m_quoteLabel, m_titleLabel, m_authorLabel}) {
        label->setTextColor(textColor);
    }
    if (m_logo) {
        m_logoImageView->setImage(tinted(*m_logo, textColor).value_or(Platform::Image()));
    }
    if (before) {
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
        for (const int item : {previous + 1, index + 1}) {
            if (Platform::UICollectionViewCell* cell = m_collectionView->cellForItem({0, item})) {
                styleCell(*cell, item);
            }
        }
    }
}

int QuoteShare::numberOfItems(Platform::UICollectionView&, int) {
    return int(m_dataSource.size()) + 1;
}

Platform::UICollectionViewCell* QuoteShare::cellForItem(Platform::UICollectionView& collectionView,
                                                        const Platform::IndexPath& path) {
    Platform::UICollectionViewCell* cell = collectionView.dequeueReusableCell(reuseIdentifier, path);
    styleCell(*cell, path.item);
    return cell;
}

void QuoteShare::styleCell(Platform::UICollectionViewCell& cell, int item) {
    QWidget* content = cell.contentView();
    Platform::setBackgroundColor(&cell, QColor(Qt::transparent));
    Platform::setBackgroundColor(content, QColor(Qt::transparent));
    Platform::CALayer& border = Platform::layer(content);
    border.setBorderWidth(1);
    auto* picture = static_cast<Platform::UIImageView*>(pictureView(cell));
    if (!picture) {
        picture = new Platform::UIImageView({}, content);
        picture->setProperty("tag", pictureTag);
        Platform::setFrame(picture, QRectF(QPointF(), cell.size()));
        picture->show();
    }
    auto& thumbnail = static_cast<QuoteThumbnailCell&>(cell);
    thumbnail.setBorderPattern(std::nullopt);

    if (item == 0) {
        picture->setImage(tintedBundleImage(QStringLiteral("icon-camera"), grey()).value_or(Platform::Image()));
        picture->setContentMode(Platform::UIViewContentMode::center);
        Platform::setAlpha(picture, 1);
        if (auto pattern = tintedBundleImage(QStringLiteral("border-dashed-pattern"), grey())) {
            border.setBorderColor(QColor(Qt::transparent));
            thumbnail.setBorderPattern(pattern->image());
        }
        return;
    }
    const int index = item - 1;
    if (index >= m_dataSource.size()) {
        return;
    }
    const QuoteImage& choice = m_dataSource.at(index);
    if (index == m_selectedIndex) {
        border.setBorderColor(m_config->tintColor);
        border.setBorderWidth(3);
    } else {
        border.setBorderColor(QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.2f));
    }
    picture->setImage(choice.image.value_or(Platform::Image()));
    picture->setContentMode(Platform::UIViewContentMode::scaleAspectFit);
    Platform::setAlpha(picture, choice.alpha.value_or(1));
    Platform::setBackgroundColor(content, choice.backgroundColor);
}

void QuoteShare::didSelectItem(Platform::UICollectionView&, const Platform::IndexPath& path) {
    if (path.item >= 1) {
        selectBackground(path.item - 1);
    } else {
        presentPhotoSources();
    }
}

void QuoteShare::presentPhotoSources() {
    auto sheet = std::make_shared<Platform::UIAlertController>(QString(), QString(),
                                                               Platform::UIAlertController::Style::actionSheet);
    std::weak_ptr<QuoteShare> weak = std::static_pointer_cast<QuoteShare>(shared_from_this());
    auto showPicker = [weak](const Platform::UIAlertAction&) {
        if (const auto self = weak.lock()) {
            self->present(self->m_imagePicker, true);
        }
    };
    // This platform has no camera source: the action is there but cannot be chosen.
    Platform::UIAlertAction takePhoto(m_config->localizedTakePhoto, Platform::UIAlertAction::Style::default_, showPicker);
    takePhoto.setEnabled(false);
    sheet->addAction(std::move(takePhoto));
    sheet->addAction(
        Platform::UIAlertAction(m_config->localizedChooseExisting, Platform::UIAlertAction::Style::default_, showPicker));
    sheet->addAction(Platform::UIAlertAction(m_config->localizedCancel, Platform::UIAlertAction::Style::cancel));
    present(sheet, true);
}

void QuoteShare::didFinishPicking(Platform::UIImagePickerController& picker, const Platform::Image& image) {
    if (!image.isNull()) {
        addPhoto(image);
    }
    picker.dismiss(true);
}

void QuoteShare::didCancel(Platform::UIImagePickerController& picker) {
    picker.dismiss(true);
}

void QuoteShare::addPhoto(const Platform::Image& photo) {
    m_dataSource.prepend(photoQuoteBackground(photo));
    // The background on the card moved one place on with its cell.
    ++m_selectedIndex;
    collectionView()->reloadData();
    // The photo goes on the card once the strip has taken it in.
    std::weak_ptr<QuoteShare> weak = std::static_pointer_cast<QuoteShare>(shared_from_this());
    Platform::Task<void>::on(Platform::MainActor::shared(), [weak]() -> Platform::Async<void> {
        if (const auto self = weak.lock()) {
            self->selectBackground(0);
        }
        co_return;
    });
}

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
    items.texts.append(std::get<QString>(
        content->provider.itemForActivityType(Platform::UIActivityViewController::copyToPasteboard)));
    items.images.append(content->picture);
    Platform::Sharing::current()->share(*this, std::move(items), {});
}

} // namespace zEREZed
