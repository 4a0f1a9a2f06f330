#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zEREZed {

/// A font family the reader names (pages, quote cards, menus and bars) and the Debian font
/// of the same kind that stands for it where the named family is not installed.
struct ReaderFontFamily {
    QString name;           ///< "Andada"
    QString debianFamily;   ///< "Roboto Slab"
    QString genericFamily;  ///< "serif" or "sans-serif", the page style sheet's last resort
    QString debianPackage;  ///< "fonts-roboto-slab", the package that installs the Debian family
};

/// Every family the reader names, in a fixed order: the four page fonts, then "Avenir".
const QList<ReaderFontFamily>& readerFontFamilies();

/// The family that stands for a family the reader names; nothing for any other family.
std::optional<ReaderFontFamily> readerFontFamily(const QString& name);

/// The Debian families of `readerFontFamilies()` that the font database does not know, each
/// once (no text in them looks as meant until its package is installed). Needs the
/// application object; main thread.
QStringList missingReaderFontFamilies();

/// A font named as the platform names fonts, family and style joined by a dash
/// ("Andada-Regular", "Lato-BoldItalic", "Avenir-Light"), taken apart.
struct FontFace {
    QString family;  ///< the named family ("Lato"); the whole name when it has no dash
    QFont::Weight weight = QFont::Normal;
    bool italic = false;
};
FontFace fontFace(const QString& fontName);

/// The font of a platform font name at a pixel size: the named family first, then the Debian
/// family that stands for it, weight and slant from the style. A family the reader does not
/// name is asked for as it is and falls back to the default font when not installed.
QFont namedFont(const QString& fontName, int pixelSize);

} // namespace zEREZed
