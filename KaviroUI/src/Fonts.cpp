/*
 * Derives the app's fonts from the system's general font, so they differ from it only in weight
 * and, if one is given, in size.
 */
#include <KaviroUI/Fonts.h>

#include <QFontDatabase>

namespace KaviroUI::Fonts {

namespace {
QFont systemFont(double size, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // A size of zero or less keeps the system's own size, as Qt accepts only positive point sizes.
    if (size > 0)
        font.setPointSizeF(size);
    font.setWeight(weight);
    return font;
}
} // namespace

QFont appLight(double of) { return systemFont(of, QFont::Light); }
QFont appDefault(double of) { return systemFont(of, QFont::Normal); }
QFont appMedium(double of) { return systemFont(of, QFont::Medium); }
QFont appSemibold(double of) { return systemFont(of, QFont::DemiBold); }
QFont appBold(double of) { return systemFont(of, QFont::Bold); }
QFont appHeavy(double of) { return systemFont(of, QFont::ExtraBold); } // heavy is 800; black is 900

} // namespace KaviroUI::Fonts
