#pragma once

#include <Fundrel/PDFPageBounds.h>

#include <exception>

namespace ComicPDFSupport {

namespace Constant {
/// The box of a page that is shown: the crop box. Callers set it on the view (`setDisplayBox`).
inline constexpr Fundrel::PDFDisplayBox displayBox = Fundrel::PDFDisplayBox::cropBox;
} // namespace Constant

/// The module's error; offered to callers, thrown by nothing here.
class Error final : public std::exception {
public:
    enum class Case { unableToRenderPDFPage };
    static Error unableToRenderPDFPage() { return Error(Case::unableToRenderPDFPage); }
    Case errorCase() const { return m_case; }
    bool operator==(const Error& other) const { return m_case == other.m_case; }
    const char* what() const noexcept override { return "ComicPDFSupport.Error.unableToRenderPDFPage"; }

private:
    explicit Error(Case errorCase) : m_case(errorCase) {}
    Case m_case;
};

} // namespace ComicPDFSupport

/// The state of a page view, for callers that track it.
enum class PDFPageStatus { idle, loading, loaded, failed };
