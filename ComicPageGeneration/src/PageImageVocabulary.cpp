/*
 * Supplies the display names and ids of image filters, shaders and transformations. Names come
 * from the module's localized strings, and an id is a prefix plus the name with underscores for
 * spaces. fromId rebuilds the id of each case and compares, so an id resolves only while the
 * strings give the same name.
 */
#include <ComicPageGeneration/PageImageVocabulary.h>

#include "ModuleBundle.h"

namespace ComicPageGeneration {

namespace PageImageNames {

// Function-local statics: computed once, thread-safely, on first use.
QString reduceNoise() {
    // The text is fixed at first use; a later change of language does not reach it within the same
    // process.
    static const QString name = detail::localizedString(QStringLiteral("Filter.NoiseReduction"), QStringLiteral("Reduce noise"));
    return name;
}
QString sharpness() {
    static const QString name = detail::localizedString(QStringLiteral("Filter.Sharpness"), QStringLiteral("Sharpness"));
    return name;
}
QString unsharpMask() {
    static const QString name = detail::localizedString(QStringLiteral("Filter.UnsharpMask"), QStringLiteral("Unsharp mask"));
    return name;
}
QString reduceMoire() {
    static const QString name = detail::localizedString(QStringLiteral("Filter.ReduceMoire"), QStringLiteral("Reduce Moire"));
    return name;
}
QString removeBorders() {
    static const QString name =
        detail::localizedString(QStringLiteral("Transformation.RemoveBorders"), QStringLiteral("Remove borders"));
    return name;
}

QString identifier(const QString& prefix, const QString& name) {
    // Works on a copy because replace edits in place. For example, "filter_" and "Reduce noise"
    // give "filter_Reduce_noise".
    return prefix + QString(name).replace(QLatin1Char(' '), QLatin1Char('_'));
}

} // namespace PageImageNames

namespace {

// The platform compares texts by canonical equivalence: compare normalized forms.
bool sameText(const QString& a, const QString& b) {
    // An accented letter may be stored as one code point or as a letter plus a combining mark;
    // form C makes both equal.
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

// Needs Kind to offer allCases() and id(). The first match wins, so ids must be distinct within a
// kind; an unknown id gives no value.
template <class Kind>
std::optional<Kind> caseWithId(const QString& id) {
    for (const Kind kind : Kind::allCases()) {
        if (sameText(kind.id(), id)) {
            return kind;
        }
    }
    return std::nullopt;
}

} // namespace

QString ComicPageImageFilter::name() const {
    // Every value other than reduceNoise gets the sharpness name. A new filter needs its own
    // branch, or it would share that name and therefore that id.
    return m_value == reduceNoise ? PageImageNames::reduceNoise() : PageImageNames::sharpness();
}
QString ComicPageImageFilter::id() const { return PageImageNames::identifier(QStringLiteral("filter_"), name()); }
std::optional<ComicPageImageFilter> ComicPageImageFilter::fromId(const QString& id) {
    return caseWithId<ComicPageImageFilter>(id);
}

QString ComicPageImageShader::name() const { return PageImageNames::reduceMoire(); }
QString ComicPageImageShader::id() const { return PageImageNames::identifier(QStringLiteral("viewFilter_"), name()); }
std::optional<ComicPageImageShader> ComicPageImageShader::fromId(const QString& id) {
    return caseWithId<ComicPageImageShader>(id);
}

QString ComicPageImageTransformation::name() const { return PageImageNames::removeBorders(); }
QString ComicPageImageTransformation::id() const {
    return PageImageNames::identifier(QStringLiteral("transformation_"), name());
}
std::optional<ComicPageImageTransformation> ComicPageImageTransformation::fromId(const QString& id) {
    return caseWithId<ComicPageImageTransformation>(id);
}

} // namespace ComicPageGeneration
