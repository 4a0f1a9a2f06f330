#pragma once

#include <zEREZed/Book.h>
#include <zEREZed/EPUBReader.h>
#include <zEREZed/Screens/QuoteBackgrounds.h>

#include <Platform/UI/Sharing.h>
#include <Platform/UI/UICollectionView.h>
#include <Platform/UI/UIImageView.h>
#include <Platform/UI/UIViewController.h>

#include <QPointer>

#include <memory>

namespace zEREZed {

class QuoteCardText;

/// The quote-sharing screen: the passage on a square card with the book's title, author and
/// the configured logo, over a background chosen from a strip of thumbnails (the first one
/// picks a photo), and Share, which draws the card into a picture and shares it with a text.
///
/// Main thread only. Made per share with `std::make_shared`, wrapped in a navigation
/// controller and presented; it closes through its close button.
class QuoteShare : public Platform::UIViewController,
                   public Platform::UICollectionViewDataSource,
                   public Platform::UICollectionViewDelegate,
                   public Platform::UIImagePickerController::Delegate {
public:
    static inline const QString reuseIdentifier = QStringLiteral("com.zEREZed.Cell.ReuseIdentifier");
    /// The tag of a thumbnail cell's picture view.
    static constexpr int pictureTag = 9999;

    /// `shareText` is cleaned at once: line feeds and markup tags are removed.
    QuoteShare(const QString& shareText, std::shared_ptr<ReaderConfiguration> readerConfig,
               std::shared_ptr<EPUBReader> reader, ePUB::BookPtr book);
    ~QuoteShare() override;

    /// The text on a card: `text` without line feeds and without anything between "<" and ">".
    static QString cleanedQuote(const QString& text);

    const QString quoteText;

    QWidget* filterImage() const { return m_card; }
    Platform::UIImageView* imageView() const { return m_imageView; }
    QuoteCardText* quoteLabel() const { return m_quoteLabel; }
    QuoteCardText* titleLabel() const { return m_titleLabel; }
    QuoteCardText* authorLabel() const { return m_authorLabel; }
    Platform::UIImageView* logoImageView() const { return m_logoImageView; }
    /// The thumbnail strip, made on first use.
    Platform::UICollectionView* collectionView();
    const std::shared_ptr<Platform::UICollectionViewFlowLayout>& collectionViewLayout() const { return m_layout; }
    const QList<QuoteImage>& dataSource() const { return m_dataSource; }
    int selectedIndex() const { return m_selectedIndex; }
    const std::shared_ptr<Platform::UIImagePickerController>& imagePicker() const { return m_imagePicker; }

    /// Colours the navigation bar for the reader's night mode.
    virtual void configureNavBar();
    /// Appends the eight built-in backgrounds.
    virtual void createDefaultBackgrounds();
    /// Puts background `index` on the card (a cross-dissolve of 0.4 s); an index outside the
    /// list does nothing.
    virtual void selectBackground(int index);
    /// The Share button: draws the card and shares it with its text.
    virtual void shareQuote();

    /// What Share hands on: the text item's provider and the picture of the card.
    struct ShareContent {
        SharingProvider provider;
        Platform::Image picture;
    };
    /// None when the card cannot be drawn.
    std::optional<ShareContent> shareContent();

    Platform::UIStatusBarStyle preferredStatusBarStyle() const override;
    Platform::UIInterfaceOrientationMask supportedInterfaceOrientations() const override;
    bool shouldAutorotate() const override;

    int numberOfItems(Platform::UICollectionView& collectionView, int section) override;
    Platform::UICollectionViewCell* cellForItem(Platform::UICollectionView& collectionView,
                                                const Platform::IndexPath& path) override;
    void didSelectItem(Platform::UICollectionView& collectionView, const Platform::IndexPath& path) override;

    void didFinishPicking(Platform::UIImagePickerController& picker, const Platform::Image& image) override;
    void didCancel(Platform::UIImagePickerController& picker) override;

protected:
    void viewDidLoad() override;

private:
    bool nightMode() const;
    /// Places the card's texts and logo as the card's constraints ask (see the source).
    void layoutCard();
    void presentPhotoSources();
    void addPhoto(const Platform::Image& photo);
    void styleCell(Platform::UICollectionViewCell& cell, int item);
    static void registerCells(Platform::UICollectionView& strip);
    struct ResizeFilter;

    std::shared_ptr<ReaderConfiguration> m_config;
    std::shared_ptr<EPUBReader> m_reader;
    ePUB::BookPtr m_book;
    QPointer<QWidget> m_card;
    Platform::UIImageView* m_imageView = nullptr;
    QuoteCardText* m_quoteLabel = nullptr;
    QuoteCardText* m_titleLabel = nullptr;
    QuoteCardText* m_authorLabel = nullptr;
    Platform::UIImageView* m_logoImageView = nullptr;
    QPointer<Platform::UICollectionView> m_collectionView;
    std::shared_ptr<Platform::UICollectionViewFlowLayout> m_layout;
    QList<QuoteImage> m_dataSource;
    std::shared_ptr<Platform::UIImagePickerController> m_imagePicker;
    int m_selectedIndex = 0;
    std::optional<Platform::Image> m_logo;
    std::unique_ptr<ResizeFilter> m_resizeFilter;
};

} // namespace zEREZed
