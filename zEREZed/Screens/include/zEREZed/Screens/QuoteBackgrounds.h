#pragma once

#include <zEREZed/ReaderConfiguration.h>

#include <Platform/Image.h>

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>

#include <optional>
#include <variant>

namespace zEREZed {

/// A two-colour gradient from `startPoint` to `endPoint` (unit coordinates of its square; by
/// default top centre to bottom centre).
struct QuoteGradient {
    QColor from;
    QColor to;
    QPointF startPoint{0.5, 0};
    QPointF endPoint{0.5, 1};
};

/// A card background of one colour: a 1 × 1 point picture at the screen's scale.
QuoteImage quoteImageWithColor(const QColor& color, double alpha, const QColor& textColor,
                               const QColor& backgroundColor);
/// A card background of a gradient: a square picture as wide as the main screen.
QuoteImage quoteImageWithGradient(const QuoteGradient& gradient, double alpha, const QColor& textColor,
                                  const QColor& backgroundColor);
QuoteImage quoteImageWithImage(Platform::Image image, double alpha, const QColor& textColor,
                               const QColor& backgroundColor);
/// The eight built-in backgrounds, in their order.
QList<QuoteImage> builtInQuoteBackgrounds();
/// A photo the user picked: dimmed over black under white text.
QuoteImage photoQuoteBackground(Platform::Image photo);

/// What a share gives each kind of activity: the same subject to all, an HTML body to mail
/// when there is one, an image to the social post when there is one, else the plain text.
class SharingProvider {
public:
    static inline const QString mailActivity = QStringLiteral("mail");
    static inline const QString postToFacebookActivity = QStringLiteral("postToFacebook");
    static inline const QString printActivity = QStringLiteral("print");
    static inline const QString postToVimeoActivity = QStringLiteral("postToVimeo");

    SharingProvider(QString subject, QString text, std::optional<QString> html = std::nullopt,
                    std::optional<Platform::Image> image = std::nullopt);

    QString subjectForActivityType(const std::optional<QString>& activityType) const;
    std::variant<QString, Platform::Image> itemForActivityType(const std::optional<QString>& activityType) const;

    const QString subject;
    const QString text;
    const std::optional<QString> html;
    const std::optional<Platform::Image> image;
};

} // namespace zEREZed
