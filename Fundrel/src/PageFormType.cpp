/*
 * Sorts a size into squared, horizontal or vertical by comparing its sides exactly. Rectangles are
 * judged by their size, so a negative width counts as the smaller side.
 */
#include <Fundrel/PageFormType.h>

namespace Fundrel {

PageFormType formType(QSizeF size)
{
    if (size.width() == size.height())
        return PageFormType::squared;
    if (size.width() > size.height())
        return PageFormType::horizontal;
    return PageFormType::vertical;
}

PageFormType formType(const QRectF& rect)
{
    return formType(rect.size());
}

bool isFormType(QSizeF size, PageFormType type)
{
    return formType(size) == type;
}

bool isFormType(const QRectF& rect, PageFormType type)
{
    return formType(rect) == type;
}

} // namespace Fundrel
