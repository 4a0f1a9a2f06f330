#pragma once

#include <memory>
#include <mutex>
#include <utility>

namespace poppler {
class document;
}

namespace ComicPageGeneration::detail {

/// An open PDF document and the lock that every use of it takes. The generator reads page
/// boxes on the main actor while a render runs on the pool (a cancelled load leaves its
/// render running), and poppler's document keeps one file position and shared caches.
class PDFFile final {
public:
    explicit PDFFile(std::unique_ptr<poppler::document> document);
    ~PDFFile();
    PDFFile(const PDFFile&) = delete;
    PDFFile& operator=(const PDFFile&) = delete;

    /// Runs `body` with the document, holding the lock; answers what it answers. Any thread;
    /// never across an await.
    template <typename Body>
    auto use(Body&& body) const {
        const std::lock_guard lock(m_mutex);
        return std::forward<Body>(body)(*m_document);
    }

private:
    mutable std::mutex m_mutex;
    std::unique_ptr<poppler::document> m_document;
};

} // namespace ComicPageGeneration::detail
