#pragma once

#include <Utilities/EnumerableError.h>

#include <QList>
#include <QString>

#include <exception>

namespace ComicPageExtraction {

/// The error of page-image decoding (codes 0 to 9). Immutable; any thread.
class UIImageDecodingError final : public Utilities::EnumerableError {
public:
    enum class Case {
        unableToGetCGImage = 0,
        unableToCreateCGContext = 1,
        unableToDrawImageFromContext = 2,
        invalidData = 3,
        unableToReadData = 4,
        unableToDecodeWebP = 5,
        unexpected = 6,
        unableToPrepareForDisplay = 7,
        unableToDecode = 8,
        unableToDecodeAnimatedImage = 9,
    };

    /// A case without payload (not `unableToReadData`, `unexpected` or `unableToDecode`).
    explicit UIImageDecodingError(Case errorCase);
    /// The page file at `path` could not be read or decoded; `error` says why.
    static UIImageDecodingError unableToReadData(QString path, std::exception_ptr error);
    static UIImageDecodingError unexpected(std::exception_ptr error);
    /// Every way of decoding failed; `errors` in the order the ways were tried.
    static UIImageDecodingError unableToDecode(QList<std::exception_ptr> errors);

    Case errorCase() const { return m_case; }
    /// The payload of `unableToReadData`.
    const QString& path() const { return m_path; }
    /// The payload error of `unableToReadData` and `unexpected`.
    const std::exception_ptr& error() const { return m_error; }
    /// The payload of `unableToDecode`.
    const QList<std::exception_ptr>& errors() const { return m_errors; }

    QString typeName() const override { return QStringLiteral("UIImageDecodingError"); }
    QString moduleName() const override { return QStringLiteral("ComicPageExtraction"); }
    qint64 errorCode() const override { return qint64(m_case); }

    QString caseLabel() const override;
    qint64 transformableErrorCode() const override { return qint64(m_case); }
    /// "path" for `unableToReadData`; "errors" (the platform error objects) for `unableToDecode`.
    std::optional<QVariantMap> transformableUserInfo() const override;
    /// The payload error; for `unableToDecode` the last of its errors, none when empty.
    Utilities::TransformableErrorPtr transformableUnderlyingError() const override;

protected:
    QList<std::exception_ptr> payloadErrors() const override;

private:
    Case m_case;
    QString m_path;
    std::exception_ptr m_error;
    QList<std::exception_ptr> m_errors;
};

} // namespace ComicPageExtraction
