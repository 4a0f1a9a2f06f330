/*
 * Maps the reader's font names to fonts that Debian packages and builds QFont objects from names
 * such as "Lato-BoldItalic". namedFont splits the name with fontFace, then looks the family up in
 * the fixed table to add a substitute and a generic style. missingReaderFontFamilies checks the
 * same table against the installed fonts.
 */
#include <zEREZed/ReaderFonts.h>

#include <QFontDatabase>

namespace zEREZed {

// Each Debian font is of the kind of the family it stands for: Andada is a slab serif, Lora a
// text serif with true italics, Raleway a light, open sans, Avenir a geometric sans. Lato
// itself is packaged.
const QList<ReaderFontFamily>& readerFontFamilies() {
    // Each row holds the requested name, the Debian family used for it, the generic family and the
    // package. The list is built once and lives until the program ends, so the returned reference
    // stays valid.
    static const QList<ReaderFontFamily> families{
        {QStringLiteral("Andada"), QStringLiteral("Roboto Slab"), QStringLiteral("serif"),
         QStringLiteral("fonts-roboto-slab")},
        {QStringLiteral("Lato"), QStringLiteral("Lato"), QStringLiteral("sans-serif"),
         QStringLiteral("fonts-lato")},
        {QStringLiteral("Lora"), QStringLiteral("Vollkorn"), QStringLiteral("serif"),
         QStringLiteral("fonts-vollkorn")},
        {QStringLiteral("Raleway"), QStringLiteral("Cantarell"), QStringLiteral("sans-serif"),
         QStringLiteral("fonts-cantarell")},
        {QStringLiteral("Avenir"), QStringLiteral("League Spartan"), QStringLiteral("sans-serif"),
         QStringLiteral("fonts-league-spartan")},
    };
    return families;
}

std::optional<ReaderFontFamily> readerFontFamily(const QString& name) {
    for (const ReaderFontFamily& family : readerFontFamilies()) {
        if (family.name.compare(name, Qt::CaseInsensitive) == 0) {
            return family;
        }
    }
    return std::nullopt;
}

// Names the substitutes that are not installed, each once even if two rows shared one.
// QFontDatabase needs a running QGuiApplication.
QStringList missingReaderFontFamilies() {
    const QStringList known = QFontDatabase::families();
    QStringList missing;
    for (const ReaderFontFamily& family : readerFontFamilies()) {
        if (!known.contains(family.debianFamily, Qt::CaseInsensitive) && !missing.contains(family.debianFamily)) {
            missing.append(family.debianFamily);
        }
    }
    return missing;
}

FontFace fontFace(const QString& fontName) {
    // Only the first dash separates family and style: "Lato-BoldItalic" gives Lato, italic and
    // bold, while "A-B-Bold" gives family A and style "B-Bold". Without a dash the whole name is
    // the family.
    const qsizetype dash = fontName.indexOf(u'-');
    FontFace face;
    face.family = dash < 0 ? fontName : fontName.left(dash);
    const QString style = dash < 0 ? QString() : fontName.mid(dash + 1);
    face.italic = style.contains(QStringLiteral("Italic"), Qt::CaseInsensitive) ||
                  style.contains(QStringLiteral("Oblique"), Qt::CaseInsensitive);
    // Longer names first: "SemiBold" and "ExtraLight" contain "Bold" and "Light".
    static const QList<std::pair<QString, QFont::Weight>> weights{
        {QStringLiteral("ExtraLight"), QFont::ExtraLight}, {QStringLiteral("UltraLight"), QFont::ExtraLight},
        {QStringLiteral("SemiBold"), QFont::DemiBold},     {QStringLiteral("DemiBold"), QFont::DemiBold},
        {QStringLiteral("ExtraBold"), QFont::ExtraBold},   {QStringLiteral("Heavy"), QFont::ExtraBold},
        {QStringLiteral("Black"), QFont::Black},           {QStringLiteral("Thin"), QFont::Thin},
        {QStringLiteral("Light"), QFont::Light},           {QStringLiteral("Medium"), QFont::Medium},
        {QStringLiteral("Bold"), QFont::Bold},
    };
    for (const auto& [name, weight] : weights) {
        if (style.contains(name, Qt::CaseInsensitive)) {
            face.weight = weight;
            // The first match wins, which is why the order of the list matters. If nothing
            // matches, the weight keeps the default of FontFace.
            break;
        }
    }
    return face;
}

QFont namedFont(const QString& fontName, int pixelSize) {
    const FontFace face = fontFace(fontName);
    QFont font(face.family);
    if (const std::optional<ReaderFontFamily> family = readerFontFamily(face.family)) {
        // The requested family stays first, so it is used where it is installed and the Debian one
        // only stands in. A family outside the table gets neither substitute nor style hint.
        font.setFamilies({face.family, family->debianFamily});
        font.setStyleHint(family->genericFamily == u"serif" ? QFont::Serif : QFont::SansSerif);
    }
    font.setPixelSize(pixelSize);
    font.setWeight(face.weight);
    font.setItalic(face.italic);
    return font;
}

} // namespace zEREZed
