#pragma once

#include <ComicPageExtraction/CompressedFileFormat.h>

#include <QHashFunctions>
#include <QString>

#include <functional>

#include <optional>

namespace ComicPageGeneration {

/// The format of an opened comic. An immutable value; any thread.
class ComicFormat {
public:
    enum class Kind { compressed, comicPack, ePUB, PDF, rawImage, streamed, unknown };

    /// An archive of page images of the given archive format.
    static ComicFormat compressed(ComicPageExtraction::CompressedFileFormat format) { return ComicFormat(Kind::compressed, format); }
    static ComicFormat comicPack() { return ComicFormat(Kind::comicPack); }
    static ComicFormat ePUB() { return ComicFormat(Kind::ePUB); }
    static ComicFormat PDF() { return ComicFormat(Kind::PDF); }
    static ComicFormat rawImage() { return ComicFormat(Kind::rawImage); }
    static ComicFormat streamed() { return ComicFormat(Kind::streamed); }
    static ComicFormat unknown() { return ComicFormat(Kind::unknown); }

    Kind kind() const { return m_kind; }
    /// The archive format of `compressed`; none for the other cases.
    std::optional<ComicPageExtraction::CompressedFileFormat> compressedFormat() const { return m_archiveFormat; }

    /// The display text: "Compressed File RAR" (ZIP, LZMA), "Comic Pack", "ePUB", "PDF",
    /// "Image", "Streamed", "unknown".
    QString formatted() const;

    friend bool operator==(const ComicFormat& a, const ComicFormat& b) {
        return a.m_kind == b.m_kind && a.m_archiveFormat == b.m_archiveFormat;
    }
    /// Hashable like its equality: the case, and the archive format of `compressed`.
    friend size_t qHash(const ComicFormat& key, size_t seed = 0) noexcept {
        const int archive = key.m_archiveFormat ? int(*key.m_archiveFormat) : -1;
        return ::qHashMulti(seed, int(key.m_kind), archive);
    }

private:
    explicit ComicFormat(Kind kind, std::optional<ComicPageExtraction::CompressedFileFormat> format = std::nullopt)
        : m_kind(kind), m_archiveFormat(format) {}

    Kind m_kind;
    std::optional<ComicPageExtraction::CompressedFileFormat> m_archiveFormat;
};

} // namespace ComicPageGeneration

template <>
struct std::hash<ComicPageGeneration::ComicFormat> {
    size_t operator()(const ComicPageGeneration::ComicFormat& key) const noexcept { return qHash(key); }
};
