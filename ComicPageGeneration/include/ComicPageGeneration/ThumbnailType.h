#pragma once

#include <ComicPageGeneration/ImageResult.h>

#include <Platform/CIFilter.h>

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

// The kinds of thumbnail: two box sizes (library 500 points, poster 1000) with an optional
// Gaussian blur of three strengths. Plain values; any thread.
namespace ComicPageGeneration {

/// Blur strengths; the raw value is the blur radius.
class BlurStyle {
public:
    enum Value { soft, regular, hard };
    constexpr BlurStyle(Value value) : m_value(value) {}
    /// The style of exactly 10, 30 or 90; none for anything else.
    static std::optional<BlurStyle> fromRawValue(double rawValue);
    static QList<BlurStyle> allCases() { return {soft, regular, hard}; }
    constexpr Value value() const { return m_value; }
    /// 10, 30 or 90.
    double rawValue() const;
    friend constexpr bool operator==(BlurStyle a, BlurStyle b) { return a.m_value == b.m_value; }

private:
    Value m_value;
};

class ThumbnailType;

/// The size a view or rectangle needs: `library` (box 500) or `poster` (box 1000).
class ThumbnailCategory {
public:
    enum Value { library, poster };
    constexpr ThumbnailCategory(Value value) : m_value(value) {}
    constexpr Value value() const { return m_value; }

    /// What a thumbnail of the category looks like: plain or blurred with a style.
    struct Effect {
        std::optional<BlurStyle> blurStyle; // none: the plain effect
        static Effect none() { return {}; }
        static Effect blur(BlurStyle style) { return {style}; }
    };

    /// 500 or 1000.
    double boxSize() const { return m_value == library ? 500 : 1000; }
    /// `poster` when the larger side is greater than 425, else `library`.
    static ThumbnailCategory bestFor(QSizeF size);
    static ThumbnailCategory bestFor(const QRectF& rect) { return bestFor(rect.size()); }
    /// The same rule on a view's bounds (any view with `rect()`, as a widget has; a template so
    /// that this module needs no UI library).
    template <class View>
        requires requires(const View& view) { QRectF(view.rect()); }
    static ThumbnailCategory bestFor(const View& view) {
        return bestFor(QRectF(view.rect()).size());
    }
    ThumbnailType thumbnailType(Effect effect) const;
    friend constexpr bool operator==(ThumbnailCategory a, ThumbnailCategory b) { return a.m_value == b.m_value; }

private:
    Value m_value;
};

/// A kind of thumbnail: box size, optional blur, file-name prefix and fallback.
class ThumbnailType {
public:
    enum class Kind { library, poster, libraryBlur, posterBlur };

    static ThumbnailType library() { return ThumbnailType(Kind::library, 0); }
    static ThumbnailType poster() { return ThumbnailType(Kind::poster, 0); }
    static ThumbnailType libraryBlur(double radius) { return ThumbnailType(Kind::libraryBlur, radius); }
    static ThumbnailType posterBlur(double radius) { return ThumbnailType(Kind::posterBlur, radius); }

    /// library, poster, then for each blur style its library and poster variants.
    static QList<ThumbnailType> allOfficialThumbnailTypes();

    Kind kind() const { return m_kind; }
    /// The blur radius of the blur kinds (0 for the others).
    double radius() const { return m_radius; }
    /// 500 for the library kinds, 1000 for the poster kinds.
    double boxSize() const;
    ThumbnailCategory thumbnailCategory() const;
    /// A new "CIGaussianBlur" filter with "inputRadius" = radius on every call, for the blur
    /// kinds; null for the others.
    std::shared_ptr<Platform::CIFilter> filter() const;
    /// "", "poster_", "blur_<r>_", "poster_blur_<r>_".
    QString fileNamePrefix() const;
    /// `library` for `poster`, `libraryBlur(r)` for `posterBlur(r)`; none for the others.
    std::optional<ThumbnailType> fallbackSize() const;
    /// "library", "poster", "library blur with radius <r>", "poster blur with radius <r>".
    QString debugDescription() const;

    /// Same kind and, for the blur kinds, equal radii.
    friend bool operator==(const ThumbnailType& a, const ThumbnailType& b);

private:
    ThumbnailType(Kind kind, double radius) : m_kind(kind), m_radius(radius) {}
    Kind m_kind;
    double m_radius;
};

/// A comic's generated thumbnail and the file it was stored in.
struct ComicThumbnailGeneration {
    ImageResultPtr result;
    QString filePath;
};

namespace detail {
/// A double as the platform's standard description writes it: shortest round-trip digits,
/// with ".0" after a whole number ("10.0", "2.5", "1e+16").
QString doubleDescription(double value);
} // namespace detail

} // namespace ComicPageGeneration
