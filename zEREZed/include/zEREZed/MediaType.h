#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zEREZed::ePUB {

/// The kind of one resource of a book: its MIME name, its usual extension and further
/// extensions. An immutable value; the 21 known types are made once and never change.
class MediaType {
public:
    MediaType(QString name, QString defaultExtension, QStringList extensions = {});

    const QString& name() const { return m_name; }
    const QString& defaultExtension() const { return m_defaultExtension; }
    const QStringList& extensions() const { return m_extensions; }

    /// Equal when name, default extension and extension list are all equal (exact).
    bool operator==(const MediaType& other) const = default;

    static const MediaType& xhtml();
    static const MediaType& epub();
    static const MediaType& ncx();
    static const MediaType& opf();
    static const MediaType& jpg();
    static const MediaType& png();
    static const MediaType& gif();
    static const MediaType& javascript();
    static const MediaType& css();
    static const MediaType& svg();
    static const MediaType& ttf();
    static const MediaType& fontTrueType();
    static const MediaType& trueTypeFont();
    static const MediaType& openType();
    static const MediaType& woff();
    static const MediaType& mp3();
    static const MediaType& mp4();
    static const MediaType& ogg();
    static const MediaType& smil();
    static const MediaType& xpgt();
    static const MediaType& pls();

    /// The 21 known types, in the order the lookups try them.
    static const QList<MediaType>& allTypes();
    /// jpg, png, gif, svg.
    static const QList<MediaType>& imageTypes();

    /// The known type of that exact name; otherwise a new type of that name whose default
    /// extension is the file name's path extension (empty when absent).
    static MediaType by(const QString& name, const std::optional<QString>& fileName);
    /// The first known type listing the file name's extension (exact) among its
    /// `extensions`; only xhtml and jpg list any.
    static std::optional<MediaType> by(const QString& fileName);

private:
    QString m_name;
    QString m_defaultExtension;
    QStringList m_extensions;
};

/// The text after the last "." when there is one; else empty. No lower-casing.
QString pathExtension(const QString& path);

} // namespace zEREZed::ePUB
