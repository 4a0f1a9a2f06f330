/*
 * Describes the kinds of thumbnail: library and poster sizes, each plain or blurred with a radius.
 * A category picks the box size, and a type adds the filter, the file name prefix and the smaller
 * type to fall back to. The radius runs through all of these, so its text form in
 * doubleDescription also shapes file names.
 */
#include <ComicPageGeneration/ThumbnailType.h>

#include <charconv>
#include <cmath>

namespace ComicPageGeneration {

std::optional<BlurStyle> BlurStyle::fromRawValue(double rawValue) {
    for (const BlurStyle style : allCases()) {
        // Exact comparison: 30.0 gives regular, while 30.5 gives no style.
        if (style.rawValue() == rawValue) {
            return style;
        }
    }
    return std::nullopt;
}

double BlurStyle::rawValue() const {
    switch (m_value) {
    case soft: return 10.0;
    case regular: return 30.0;
    case hard: return 90.0;
    }
    return 0;
}

ThumbnailCategory ThumbnailCategory::bestFor(QSizeF size) {
    // The longer side decides, and 425 itself still counts as library: 300 by 425 is library, 300
    // by 426 is poster.
    return std::max(size.width(), size.height()) > 425 ? poster : library;
}

ThumbnailType ThumbnailCategory::thumbnailType(Effect effect) const {
    if (!effect.blurStyle) {
        return m_value == library ? ThumbnailType::library() : ThumbnailType::poster();
    }
    const double radius = effect.blurStyle->rawValue();
    return m_value == library ? ThumbnailType::libraryBlur(radius) : ThumbnailType::posterBlur(radius);
}

// Lists the two plain types first, then a library and poster pair for each blur style.
QList<ThumbnailType> ThumbnailType::allOfficialThumbnailTypes() {
    QList<ThumbnailType> types{library(), poster()};
    for (const BlurStyle style : BlurStyle::allCases()) {
        types << libraryBlur(style.rawValue()) << posterBlur(style.rawValue());
    }
    return types;
}

double ThumbnailType::boxSize() const {
    return thumbnailCategory().boxSize();
}

ThumbnailCategory ThumbnailType::thumbnailCategory() const {
    return m_kind == Kind::library || m_kind == Kind::libraryBlur ? ThumbnailCategory::library
                                                                   : ThumbnailCategory::poster;
}

// Null means no filter. Each call makes a new blur object, since the radius is set on the object
// itself. If the platform offers no such filter the result is null too, and the thumbnail
// generator then leaves the picture unblurred.
std::shared_ptr<Platform::CIFilter> ThumbnailType::filter() const {
    if (m_kind == Kind::library || m_kind == Kind::poster) {
        return nullptr;
    }
    auto blur = Platform::CIFilter::filterWithName(QStringLiteral("CIGaussianBlur"));
    if (blur) {
        blur->setValue(m_radius, Platform::kCIInputRadiusKey);
    }
    return blur;
}

// Keeps files of different types apart. A radius of 30 gives "blur_30.0_" or "poster_blur_30.0_",
// and the plain library type adds nothing. Changing these texts changes the names under which
// thumbnails are looked for.
QString ThumbnailType::fileNamePrefix() const {
    switch (m_kind) {
    case Kind::library: return QString();
    case Kind::poster: return QStringLiteral("poster_");
    case Kind::libraryBlur: return QStringLiteral("blur_") + detail::doubleDescription(m_radius) + QLatin1Char('_');
    case Kind::posterBlur: return QStringLiteral("poster_blur_") + detail::doubleDescription(m_radius) + QLatin1Char('_');
    }
    return {};
}

// Poster types step down to library with the same blur; library types have nothing smaller, so a
// chain of fallbacks ends after one step.
std::optional<ThumbnailType> ThumbnailType::fallbackSize() const {
    switch (m_kind) {
    case Kind::poster: return library();
    case Kind::posterBlur: return libraryBlur(m_radius);
    default: return std::nullopt;
    }
}

QString ThumbnailType::debugDescription() const {
    switch (m_kind) {
    case Kind::library: return QStringLiteral("library");
    case Kind::poster: return QStringLiteral("poster");
    case Kind::libraryBlur: return QStringLiteral("library blur with radius ") + detail::doubleDescription(m_radius);
    case Kind::posterBlur: return QStringLiteral("poster blur with radius ") + detail::doubleDescription(m_radius);
    }
    return {};
}

bool operator==(const ThumbnailType& a, const ThumbnailType& b) {
    if (a.m_kind != b.m_kind) {
        return false;
    }
    // The radius counts only for blurred kinds, where it must match exactly.
    return a.m_kind == ThumbnailType::Kind::library || a.m_kind == ThumbnailType::Kind::poster || a.m_radius == b.m_radius;
}

namespace detail {

QString doubleDescription(double value) {
    if (std::isnan(value)) {
        return QStringLiteral("nan");
    }
    if (std::isinf(value)) {
        return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    }
    // Plain digits from 1e-4 up to 2^53, as the platform writes them; beyond, the exponent form.
    const double magnitude = std::fabs(value);
    // Zero is named separately because it lies below the lower bound but is still written plainly.
    const bool plain = value == 0 || (magnitude >= 1e-4 && magnitude < 9007199254740992.0);
    char buffer[64];
    // Without a precision, to_chars writes the shortest digits that read back as the same value,
    // whatever the locale. The range for plain digits keeps the text well within the buffer.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value,
                                   plain ? std::chars_format::fixed : std::chars_format::scientific).ptr;
    QString text = QString::fromLatin1(buffer, int(end - buffer));
    // Whole numbers come out as "30" and become "30.0", while "0.5" stays. Exponent forms such as
    // "1e+20" are left alone.
    if (plain && !text.contains(QLatin1Char('.'))) {
        text += QStringLiteral(".0");
    }
    return text;
}

} // namespace detail

} // namespace ComicPageGeneration
