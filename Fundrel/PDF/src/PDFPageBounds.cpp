#include <Fundrel/PDFPageBounds.h>

#include <poppler-page.h>

namespace Fundrel {

namespace {

poppler::page_box_enum popplerBox(PDFDisplayBox box)
{
    switch (box) {
    case PDFDisplayBox::mediaBox:
        return poppler::media_box;
    case PDFDisplayBox::cropBox:
        return poppler::crop_box;
    case PDFDisplayBox::bleedBox:
        return poppler::bleed_box;
    case PDFDisplayBox::trimBox:
        return poppler::trim_box;
    case PDFDisplayBox::artBox:
        return poppler::art_box;
    }
    return poppler::crop_box;
}

int rotationDegrees(poppler::page::orientation_enum orientation)
{
    switch (orientation) {
    case poppler::page::landscape:
        return 90;
    case poppler::page::upside_down:
        return 180;
    case poppler::page::seascape:
        return 270;
    case poppler::page::portrait:
        return 0;
    }
    return 0;
}

} // namespace

QRectF rotatedBounds(const QRectF& bounds, int rotation)
{
    if (rotation == 90 || rotation == 270)
        return QRectF(bounds.x(), bounds.y(), bounds.height(), bounds.width());
    return bounds;
}

QRectF rotatedBounds(const poppler::page& page, PDFDisplayBox box)
{
    const poppler::rectf r = page.page_rect(popplerBox(box));
    return rotatedBounds(QRectF(r.x(), r.y(), r.width(), r.height()), rotationDegrees(page.orientation()));
}

} // namespace Fundrel
