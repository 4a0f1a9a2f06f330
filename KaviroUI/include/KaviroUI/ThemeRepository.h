#pragma once

#include <KaviroUI/ThemeDocument.h>

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// The store of the themes that exist: the built-in themes, then the user's themes, one
// theme document per file "<id>.json" in the themes folder. Nothing is kept in memory:
// every listing and lookup reads the folder again. No lock; every call touches the file
// system on the calling thread (the theme manager calls it on the main thread).
//
// A theme id becomes a file name, so an id that is empty or holds "/" or NUL has no file:
// saving or deleting it throws before any path is made, and lookups give nothing.
namespace KaviroUI {

class ThemeRepository {
public:
    /// The folder "Themes" of the user's application-support folder, created (with its
    /// parents) when missing; a failure to create it is ignored and shows as empty listings
    /// and failing saves.
    ThemeRepository();
    /// The same over another folder (tests, or a host that keeps its themes elsewhere).
    explicit ThemeRepository(const QString& themesDirectoryPath);
    virtual ~ThemeRepository() = default;
    ThemeRepository(const ThemeRepository&) = delete;
    ThemeRepository& operator=(const ThemeRepository&) = delete;

    /// File URL of the themes folder.
    const QUrl& themesDirectory() const { return m_themesDirectory; }

    virtual QList<Theme> builtInThemes() const;
    virtual QList<Theme> kaviro3Themes() const;
    virtual QList<Theme> kaviro4Themes() const;
    /// The theme of every "*.json" file of the folder that reads as a theme document, in the
    /// folder's listing order. Unreadable or malformed files are skipped (and left on disk);
    /// a folder that cannot be listed gives an empty list.
    virtual QList<Theme> userThemes() const;
    /// `builtInThemes` followed by `userThemes`.
    virtual QList<Theme> allThemes() const;

    /// Writes the theme as a new document (version 1, editor "Kaviro", no creator) to the
    /// file of its id, replacing it atomically. Throws the platform's file error (an id
    /// without a file: `NSFileWriteInvalidFileNameError`) or the encoder's error.
    virtual void save(const Theme& theme);
    /// Writes the document as it is to the file of its theme's id, as above.
    virtual void save(const ThemeDocument& document);
    /// Removes the file of the id. Throws the platform's file error (no such file, or an id
    /// without a file). Built-in themes are not its concern.
    virtual void delete_(const QString& id);
    /// The built-in theme of that id, else the theme of the document in the file of that id
    /// (whatever id the document itself carries), else nothing.
    virtual std::optional<Theme> theme(const QString& withId) const;
    /// URL of the file of the theme's id when something exists there, else nothing.
    virtual std::optional<QUrl> jsonURL(const Theme& forUserTheme) const;

    /// True when an id can name a file: not empty, no "/" and no NUL.
    static bool isStorableID(const QString& id);

private:
    /// Path of the file of an id; nothing for an id that cannot name a file.
    std::optional<QString> filePath(const QString& id) const;
    /// The path, or the platform's invalid-file-name error.
    QString requireFilePath(const QString& id) const;
    void write(const ThemeDocument& document);

    QString m_themesPath;
    QUrl m_themesDirectory;
};

} // namespace KaviroUI
