/*
 * Builds the decoding errors that carry a payload and exposes that payload for conversion to a
 * transformable error. The factories fill only the fields their case uses: a path with one cause,
 * one cause alone, or a list of causes. The accessors therefore look at `m_case` first to decide
 * which field to read.
 */
#include <ComicPageExtraction/UIImageDecodingError.h>

#include <Utilities/NSErrorTransformableWrapper.h>

namespace ComicPageExtraction {

UIImageDecodingError::UIImageDecodingError(Case errorCase) : m_case(errorCase) {}

UIImageDecodingError UIImageDecodingError::unableToReadData(QString path, std::exception_ptr error) {
    UIImageDecodingError result(Case::unableToReadData);
    result.m_path = std::move(path);
    result.m_error = std::move(error);
    return result;
}

UIImageDecodingError UIImageDecodingError::unexpected(std::exception_ptr error) {
    UIImageDecodingError result(Case::unexpected);
    result.m_error = std::move(error);
    return result;
}

UIImageDecodingError UIImageDecodingError::unableToDecode(QList<std::exception_ptr> errors) {
    UIImageDecodingError result(Case::unableToDecode);
    result.m_errors = std::move(errors);
    return result;
}

QString UIImageDecodingError::caseLabel() const {
    switch (m_case) {
    case Case::unableToGetCGImage: return QStringLiteral("unableToGetCGImage");
    case Case::unableToCreateCGContext: return QStringLiteral("unableToCreateCGContext");
    case Case::unableToDrawImageFromContext: return QStringLiteral("unableToDrawImageFromContext");
    case Case::invalidData: return QStringLiteral("invalidData");
    case Case::unableToReadData: return QStringLiteral("unableToReadData");
    case Case::unableToDecodeWebP: return QStringLiteral("unableToDecodeWebP");
    case Case::unexpected: return QStringLiteral("unexpected");
    case Case::unableToPrepareForDisplay: return QStringLiteral("unableToPrepareForDisplay");
    case Case::unableToDecode: return QStringLiteral("unableToDecode");
    case Case::unableToDecodeAnimatedImage: return QStringLiteral("unableToDecodeAnimatedImage");
    }
    // Reached only if `m_case` holds a value outside the enumerators. The switch has no `default`,
    // so a compiler can warn when a new case lacks its label.
    return {};
}

// Only two cases give a map. For `unableToReadData` it holds the path alone; the cause is reported
// by `payloadErrors`. The other cases give nothing, not an empty map.
std::optional<QVariantMap> UIImageDecodingError::transformableUserInfo() const {
    if (m_case == Case::unableToReadData) {
        return QVariantMap{{QStringLiteral("path"), m_path}};
    }
    if (m_case == Case::unableToDecode) {
        QVariantList errors;
        for (const std::exception_ptr& error : m_errors) {
            errors << QVariant::fromValue(Platform::bridgeError(error));
        }
        return QVariantMap{{QStringLiteral("errors"), errors}};
    }
    return std::nullopt;
}

// Of several failed attempts the last stands as the underlying error: for the list A, B it is B,
// while the user info lists both. An empty list gives null.
Utilities::TransformableErrorPtr UIImageDecodingError::transformableUnderlyingError() const {
    if (m_case == Case::unableToDecode) {
        return m_errors.isEmpty() ? nullptr : Utilities::asTransformableError(m_errors.last());
    }
    return EnumerableError::transformableUnderlyingError();
}

// An unset `m_error` gives an empty list, never a list holding a null pointer.
QList<std::exception_ptr> UIImageDecodingError::payloadErrors() const {
    if (m_case == Case::unableToDecode) {
        return m_errors;
    }
    return m_error ? QList<std::exception_ptr>{m_error} : QList<std::exception_ptr>{};
}

} // namespace ComicPageExtraction
