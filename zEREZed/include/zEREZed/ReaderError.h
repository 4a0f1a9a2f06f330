#pragma once

#include <Platform/Error.h>

#include <QString>

namespace zEREZed {

/// The EPUB module's error. Every case has a fixed English description; the two image and
/// HTML cases carry the full path of the resource concerned.
class ReaderError final : public Platform::Error {
public:
    enum class Case {
        invalidImage,
        cannotLoadHTML,
        bookNotAvailable,
        errorInContainer,
        errorInOpf,
        authorNameNotAvailable,
        coverNotAvailable,
        titleNotAvailable,
        fullPathEmpty,
        opfIsMissingTOC,
    };

    static ReaderError invalidImage(const QString& path) { return {Case::invalidImage, path}; }
    static ReaderError cannotLoadHTML(const QString& path) {
        return {Case::cannotLoadHTML, path};
    }
    static ReaderError bookNotAvailable() { return {Case::bookNotAvailable}; }
    static ReaderError errorInContainer() { return {Case::errorInContainer}; }
    static ReaderError errorInOpf() { return {Case::errorInOpf}; }
    static ReaderError authorNameNotAvailable() { return {Case::authorNameNotAvailable}; }
    static ReaderError coverNotAvailable() { return {Case::coverNotAvailable}; }
    static ReaderError titleNotAvailable() { return {Case::titleNotAvailable}; }
    static ReaderError fullPathEmpty() { return {Case::fullPathEmpty}; }
    static ReaderError opfIsMissingTOC() { return {Case::opfIsMissingTOC}; }

    Case errorCase() const { return m_case; }
    /// The resource path of `invalidImage` and `cannotLoadHTML`; empty otherwise.
    const QString& path() const { return m_path; }
    /// The fixed English text of the case ("Book not found", "Invalid image at path: " + path…).
    QString errorDescription() const;

    QString typeName() const override { return QStringLiteral("ReaderError"); }
    QString moduleName() const override { return QStringLiteral("zEREZed"); }
    qint64 errorCode() const override { return static_cast<qint64>(m_case); }
    /// The localized description, as a localized error bridges.
    QVariantMap errorUserInfo() const override;

    bool operator==(const ReaderError& other) const {
        return m_case == other.m_case && m_path == other.m_path;
    }

private:
    ReaderError(Case errorCase, QString path = {}) : m_case(errorCase), m_path(std::move(path)) {}

    Case m_case;
    QString m_path;
};

} // namespace zEREZed
