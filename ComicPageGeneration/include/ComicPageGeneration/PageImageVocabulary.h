#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The names of the page-image post-processing operations that an `ImageResult` records.
// Each case has a localized display name, looked up once per process in the table
// "Localizable" of the module's bundle "VoreraZadu_ComicPageGeneration.bundle" (English
// default), and an id: the kind's prefix and the name with every space turned into "_".
// Because the name is localized, so is the id. Any thread.
namespace ComicPageGeneration {

/// Filters applied to a page's pixels.
class ComicPageImageFilter {
public:
    enum Value { reduceNoise, sharpness };
    constexpr ComicPageImageFilter(Value value) : m_value(value) {}
    /// The case whose id is `id` (canonically equivalent texts match); none otherwise.
    static std::optional<ComicPageImageFilter> fromId(const QString& id);
    static QList<ComicPageImageFilter> allCases() { return {reduceNoise, sharpness}; }
    constexpr Value value() const { return m_value; }
    /// "Reduce noise", "Sharpness" in English.
    QString name() const;
    /// "filter_" and the name.
    QString id() const;
    friend constexpr bool operator==(ComicPageImageFilter a, ComicPageImageFilter b) { return a.m_value == b.m_value; }
    /// Hashable, as keys of `QSet`/`QHash` and (through `std::hash`) of the standard containers.
    friend size_t qHash(ComicPageImageFilter key, size_t seed = 0) noexcept { return ::qHash(int(key.m_value), seed); }

private:
    Value m_value;
};

/// Shaders applied when a page is shown.
class ComicPageImageShader {
public:
    enum Value { reduceMoire };
    constexpr ComicPageImageShader(Value value) : m_value(value) {}
    static std::optional<ComicPageImageShader> fromId(const QString& id);
    static QList<ComicPageImageShader> allCases() { return {reduceMoire}; }
    constexpr Value value() const { return m_value; }
    /// "Reduce Moire" in English.
    QString name() const;
    /// "viewFilter_" and the name.
    QString id() const;
    friend constexpr bool operator==(ComicPageImageShader a, ComicPageImageShader b) { return a.m_value == b.m_value; }
    /// Hashable, as keys of `QSet`/`QHash` and (through `std::hash`) of the standard containers.
    friend size_t qHash(ComicPageImageShader key, size_t seed = 0) noexcept { return ::qHash(int(key.m_value), seed); }

private:
    Value m_value;
};

/// Transformations of a page's geometry.
class ComicPageImageTransformation {
public:
    enum Value { removeBorders };
    constexpr ComicPageImageTransformation(Value value) : m_value(value) {}
    static std::optional<ComicPageImageTransformation> fromId(const QString& id);
    static QList<ComicPageImageTransformation> allCases() { return {removeBorders}; }
    constexpr Value value() const { return m_value; }
    /// "Remove borders" in English.
    QString name() const;
    /// "transformation_" and the name.
    QString id() const;
    friend constexpr bool operator==(ComicPageImageTransformation a, ComicPageImageTransformation b) { return a.m_value == b.m_value; }
    /// Hashable, as keys of `QSet`/`QHash` and (through `std::hash`) of the standard containers.
    friend size_t qHash(ComicPageImageTransformation key, size_t seed = 0) noexcept { return ::qHash(int(key.m_value), seed); }

private:
    Value m_value;
};

/// The localized names, shared with the classes that implement the operations; each is
/// computed on first use and kept for the process.
namespace PageImageNames {
QString reduceNoise();
QString sharpness();
QString unsharpMask();
QString reduceMoire();
QString removeBorders();
/// `prefix` followed by `name` with every space replaced by "_".
QString identifier(const QString& prefix, const QString& name);
} // namespace PageImageNames

} // namespace ComicPageGeneration

template <>
struct std::hash<ComicPageGeneration::ComicPageImageFilter> {
    size_t operator()(ComicPageGeneration::ComicPageImageFilter key) const noexcept { return qHash(key); }
};
template <>
struct std::hash<ComicPageGeneration::ComicPageImageShader> {
    size_t operator()(ComicPageGeneration::ComicPageImageShader key) const noexcept { return qHash(key); }
};
template <>
struct std::hash<ComicPageGeneration::ComicPageImageTransformation> {
    size_t operator()(ComicPageGeneration::ComicPageImageTransformation key) const noexcept { return qHash(key); }
};
