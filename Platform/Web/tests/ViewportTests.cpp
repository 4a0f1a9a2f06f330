/*
 * Checks the two steps that fit a fixed-size page into a view: reading the size a page declares in
 * its viewport meta tag, then computing the scale for that size. A height of 0 links the two,
 * standing for a page that declares a usable width but no numeric height.
 */
#include <Platform/Web/Viewport.h>

#include <gtest/gtest.h>

using Platform::Web::declaredViewport;
using Platform::Web::viewportScale;

namespace {

TEST(Viewport, APageDeclaresTheSizeItIsDrawnFor) {
    struct Case {
        const char* html;
        std::optional<QSizeF> declared;
    };
    // The width decides whether there is a result at all: without a positive number the answer is
    // nullopt, even beside height=900. Attribute order, letter case, quote style and a comma or
    // semicolon between entries make no difference.
    const Case cases[] = {
        {R"(<head><meta name="viewport" content="width=1474, height=2324"/></head>)", QSizeF(1474, 2324)},
        {R"(<meta content="width=1024,height=673" name="viewport" />)", QSizeF(1024, 673)},
        {R"(<META NAME='Viewport' CONTENT='WIDTH=600; HEIGHT=837'>)", QSizeF(600, 837)},
        {R"(<meta name="viewport" content="width=800">)", QSizeF(800, 0)},
        {R"(<meta name="viewport" content="initial-scale=1, width=800.5, height=device-height">)", QSizeF(800.5, 0)},
        {R"(<meta charset="utf-8"/><meta name="viewport" content="height=900, width=700"/>)", QSizeF(700, 900)},
        // No width of its own.
        {R"(<meta name="viewport" content="width=device-width, initial-scale=1"/>)", std::nullopt},
        {R"(<meta name="viewport" content="height=900, min-width=300"/>)", std::nullopt},
        {R"(<meta name="viewport" content="width=0, height=900"/>)", std::nullopt},
        {R"(<meta name="description" content="width=800"/>)", std::nullopt},
        {R"(<p>width=800</p>)", std::nullopt},
        // Only the first declaration counts.
        {R"(<meta name="viewport" content="width=device-width"/><meta name="viewport" content="width=900"/>)", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(declaredViewport(QString::fromUtf8(c.html)), c.declared) << c.html;
    }
}

TEST(Viewport, TheScaleFitsTheWholePageBothWays) {
    struct Case {
        QSizeF declared;
        QSizeF view;
        double scale;
    };
    // The smaller of the two ratios wins. For 1474 x 2324 in 600 x 800 they are about 0.407 and
    // 0.344, so 0.344 is used; the larger would cut off the bottom.
    const Case cases[] = {
        {QSizeF(1474, 2324), QSizeF(600, 800), 800.0 / 2324}, // the height decides
        {QSizeF(1024, 673), QSizeF(600, 800), 600.0 / 1024},  // the width decides
        {QSizeF(600, 837), QSizeF(1200, 1674), 2.0},          // a small page grows
        {QSizeF(800, 0), QSizeF(400, 300), 0.5},              // no height: the width alone
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(viewportScale(c.declared, c.view), c.scale) << c.declared.width() << "x" << c.declared.height();
    }
}

} // namespace
