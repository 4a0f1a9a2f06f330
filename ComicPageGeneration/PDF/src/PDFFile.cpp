/*
 * Constructor and destructor live here because unique_ptr needs poppler::document complete to
 * delete it.
 */
#include "PDFFile.h"

#include <poppler-document.h>

namespace ComicPageGeneration::detail {

PDFFile::PDFFile(std::unique_ptr<poppler::document> document) : m_document(std::move(document)) {}

PDFFile::~PDFFile() = default;

} // namespace ComicPageGeneration::detail
