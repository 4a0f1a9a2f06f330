#pragma once

#include <zEREZed/DisplayEnums.h>

#include <Platform/Image.h>

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace zEREZed {

/// One click listener that the page view installs in every page.
struct ClassBasedOnClickListener {
    /// Stores the five values, the scheme name lower-cased.
    ClassBasedOnClickListener(const QString& schemeName, QString querySelector, QString attributeName,
                              bool selectAll,
                              std::function<void(std::optional<QString>, QPointF)> onClickAction);

    QString schemeName;
    QString querySelector;
    QString attributeName;
    bool selectAll;
    std::function<void(std::optional<QString>, QPointF)> onClickAction;
};

/// One background of a quote card.
struct QuoteImage {
    std::optional<Platform::Image> image;
    std::optional<double> alpha;
    std::optional<QColor> textColor;
    std::optional<QColor> backgroundColor;
};

/// Every setting of one reading, shared by reference (`std::shared_ptr`) by the reader and
/// its screens, which read the fields when they draw. Plain fields: writes have no side
/// effects. Not synchronised: written before the screens exist, or on the main thread.
class ReaderConfiguration {
public:
    /// Every field at its default; `identifier` selects the preference store.
    ReaderConfiguration(std::optional<QString> identifier, bool webViewCanBeInspectable);

    QList<ClassBasedOnClickListener> classBasedOnClickListeners;
    QColor tintColor;
    QColor menuBackgroundColor;
    QColor menuSeparatorColor;
    QColor menuTextColor;
    QColor menuTextColorSelected;
    QColor daysModeNavBackground;
    QColor nightModeNavBackground;
    QColor nightModeBackground;
    QColor nightModeMenuBackground;
    QColor nightModeSeparatorColor;

    /// On first read without a write: the tint of that moment, kept from then on.
    std::optional<QColor> mediaOverlayColor();
    void setMediaOverlayColor(std::optional<QColor> color);

    bool hideBars = false;
    ScrollDirection scrollDirection = ScrollDirection::defaultVertical;
    bool canChangeScrollDirection = true;
    bool canChangeFontStyle = true;
    bool shouldHideNavigationOnTap = true;
    bool allowSharing = true;
    bool enableTTS = true;
    bool displayTitle = false;
    bool hidePageIndicator = false;
    bool loadSavedPositionForCurrentBook = true;
    std::optional<Platform::Image> quoteCustomLogoImage;
    QList<QuoteImage> quoteCustomBackgrounds;
    bool quotePreserveDefaultBackgrounds = true;
    double javascriptExecutionTimeoutInterval = 1.0;
    double asyncRenderingTimeoutInterval = 0.5;
    int asyncRenderingRetries = 1;
    double onLoadFadeInAnimationDuration = 0.2;
    QString localizedHighlightsTitle;
    QString localizedContentsTitle;
    bool useReaderMenuController = true;
    std::optional<QString> identifier;
    QString localizedHighlightsDateFormat = QStringLiteral("MMM dd, YYYY | HH:mm");
    QString localizedHighlightMenu;
    QString localizedDefineMenu;
    QString localizedPlayMenu;
    QString localizedPauseMenu;
    QString localizedFontMenuNight;
    QString localizedPlayerMenuStyle;
    QString localizedFontMenuDay;
    QString localizedLayoutHorizontal;
    QString localizedLayoutVertical;
    QString localizedReaderOnePageLeft;
    QString localizedReaderManyPagesLeft;
    QString localizedReaderManyMinutes;
    QString localizedReaderOneMinute;
    QString localizedReaderLessThanOneMinute;
    /// Said in place of a page that could not be shown (given up, or unreadable).
    QString localizedReaderPageNotShown;
    std::optional<QUrl> localizedShareWebLink;
    QString localizedShareChapterSubject;
    QString localizedShareHighlightSubject;
    QString localizedShareAllExcerptsFrom;
    QString localizedShareBy;
    QString localizedCancel;
    QString localizedShare;
    QString localizedChooseExisting;
    QString localizedTakePhoto;
    QString localizedShareImageQuote;
    QString localizedShareTextQuote;
    QString localizedSave;
    QString localizedHighlightNote;
    /// The page script "Bridge.js" of the module's bundle.
    QStringList jsFilePaths;
    /// The page style sheet "Style.css" of the module's bundle.
    QStringList cssFilePaths;

    bool webViewCanBeInspectable() const { return m_webViewCanBeInspectable; }

private:
    std::optional<QColor> m_mediaOverlayColor;
    bool m_mediaOverlayColorSet = false;
    bool m_webViewCanBeInspectable;
};

/// The host application's text for an English text (its main bundle's "Localizable" table,
/// keyed by the English text); the English text when the table has none.
QString hostLocalizedString(const QString& english);

} // namespace zEREZed
