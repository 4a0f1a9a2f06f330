#include <KaviroUI/Palette.h>

namespace KaviroUI::Palette {

// Function-local statics: made on first use, once, even when first used from several
// threads at the same time.
#define KAVIROUI_DEFINE_COLOR(name, rgb) \
    const Color& name() \
    { \
        static const Color color = colorFromRGB(rgb); \
        return color; \
    }
KAVIROUI_PALETTE(KAVIROUI_DEFINE_COLOR)
#undef KAVIROUI_DEFINE_COLOR

const Color& white()
{
    static const Color color{1, 1, 1, 1};
    return color;
}

const Color& black()
{
    static const Color color{0, 0, 0, 1};
    return color;
}

const Color& gray()
{
    static const Color color{0.5, 0.5, 0.5, 1};
    return color;
}

const Color& clear()
{
    static const Color color{0, 0, 0, 0};
    return color;
}

QList<NamedColor> all()
{
    QList<NamedColor> colors;
#define KAVIROUI_LIST_COLOR(name, rgb) colors.append({QStringLiteral(#name), name()});
    KAVIROUI_PALETTE(KAVIROUI_LIST_COLOR)
#undef KAVIROUI_LIST_COLOR
    return colors;
}

} // namespace KaviroUI::Palette
