#pragma once

#include <Utilities/EnumerableError.h>

#include <QString>

#include <exception>

namespace ComicPageExtraction {

/// The page module's error. Immutable; any thread.
class ComicPageError final : public Utilities::EnumerableError {
public:
    enum class Case { invalidFileFormat = 0, unableToExtract = 1 };

    /// The file at `filePath` is not a comic archive; `error`, when given, says why.
    static ComicPageError invalidFileFormat(QString filePath, std::exception_ptr error = {});
    /// A page could not be extracted; `error` is the engine's or file layer's error.
    static ComicPageError unableToExtract(std::exception_ptr error);

    Case errorCase() const { return m_case; }
    const QString& filePath() const { return m_filePath; }
    const std::exception_ptr& error() const { return m_error; }

    QString typeName() const override { return QStringLiteral("ComicPageError"); }
    QString moduleName() const override { return QStringLiteral("ComicPageExtraction"); }
    qint64 errorCode() const override { return qint64(m_case); }

    QString caseLabel() const override;
    qint64 transformableErrorCode() const override { return qint64(m_case); }

protected:
    QList<std::exception_ptr> payloadErrors() const override;

private:
    ComicPageError(Case errorCase, QString filePath, std::exception_ptr error);

    Case m_case;
    QString m_filePath;
    std::exception_ptr m_error;
};

} // namespace ComicPageExtraction
