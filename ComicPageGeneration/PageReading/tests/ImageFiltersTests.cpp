/*
 * Exercises the filters, the moiré shader and border removal directly, without the manager that
 * normally combines them. Pages are drawn in memory with a known block of content, so the expected
 * rectangles can be worked out by hand. The memory guard is tested by pointing the process
 * information at a temporary folder with a made-up memory report, which holds for as long as a
 * local object lives.
 */
#include <ComicPageGeneration/ImageFilters.h>

#include <Fundrel/ImageMemoryError.h>
#include <Platform/ProcessInfo.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ComicPageGeneration;
using RemoveBorders = ComicPageImageTransformation::RemoveBorders;

namespace {

// A page of `size` filled with `background`, with a content block (mid grey) at `content`.
QImage page(QSize size, QColor background, QRect content) {
    // The format has an alpha channel so that a page can also have a clear background.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter painter(&image);
    // An empty rectangle paints nothing, which is how the tests get pages without content.
    painter.fillRect(content, QColor(120, 90, 60));
    return image;
}

// Makes the process report only `available` bytes of memory while it lives.
class ReportedMemory {
public:
    explicit ReportedMemory(quint64 available) : m_override(m_root.path()) {
        QDir(m_root.path()).mkpath(QStringLiteral("proc"));
        QFile meminfo(m_root.filePath(QStringLiteral("proc/meminfo")));
        if (meminfo.open(QIODevice::WriteOnly)) {
            // The figure is written without the kB unit that a real /proc/meminfo carries.
            meminfo.write("MemTotal: 99999999999\nMemAvailable: " + QByteArray::number(available) + "\n");
        }
    }

private:
    // The order of these two members matters. The folder must exist before the override takes its
    // path, and since destruction runs in reverse, the override ends before the folder is deleted.
    QTemporaryDir m_root;
    Platform::ProcessInfo::FileSystemRootOverride m_override;
};

} // namespace

TEST(RemoveBorders, ClassifiesPixels) {
    struct Case { int a, r, g, b; bool background; };
    // The cases sit right at the limits: 171 is light while a single 170 is not, and 31 is dark
    // while a single 32 is not. The last two share one colour and differ in alpha alone.
    const Case cases[] = {
        {255, 171, 171, 171, true}, {255, 170, 171, 171, false}, {255, 31, 31, 31, true},
        {255, 32, 31, 31, false},   {0, 120, 90, 60, true},       {255, 120, 90, 60, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RemoveBorders::isBackground(c.a, c.r, c.g, c.b), c.background) << c.a << ' ' << c.r << ' ' << c.g << ' ' << c.b;
    }
}

TEST(RemoveBorders, ContentRectangleIsBoundedToATenthOfEachSide) {
    struct Case { const char* name; QImage bitmap; QRectF expected; };
    const QSize size(100, 200);
    // In the wide border case the content starts at column 15 and row 40, beyond the limits of 10
    // and 20, so the limits win: right is max(90, 85) = 90 and bottom max(180, 160) = 180, giving
    // 80 × 160. The two pages without content end at the same rectangle. The black border's top,
    // 20, is exactly the most that may go.
    const Case cases[] = {
        {"white border", page(size, Qt::white, QRect(5, 12, 90, 170)), QRectF(5, 12, 90, 170)},
        {"black border", page(size, Qt::black, QRect(8, 20, 84, 165)), QRectF(8, 20, 84, 165)},
        {"no border", page(size, Qt::white, QRect(0, 0, 100, 200)), QRectF(0, 0, 100, 200)},
        {"wide border", page(size, Qt::white, QRect(15, 40, 70, 120)), QRectF(10, 20, 80, 160)},
        {"all white", page(size, Qt::white, QRect()), QRectF(10, 20, 80, 160)},
        {"all clear", page(size, Qt::transparent, QRect()), QRectF(10, 20, 80, 160)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RemoveBorders::contentRect(c.bitmap, 1), c.expected) << c.name;
    }
    // The scale divides the finished rectangle, so the white border's (5, 12, 90, 170) is halved;
    // the limit of a tenth is still worked out in pixels.
    EXPECT_EQ(RemoveBorders::contentRect(page(size, Qt::white, QRect(5, 12, 90, 170)), 2), QRectF(2.5, 6, 45, 85));
}

TEST(RemoveBorders, CropsTheUnfilteredPageToItsContent) {
    QImage bitmap = page(QSize(100, 200), Qt::white, QRect(5, 12, 90, 170));
    bitmap.setPixel(50, 100, qRgb(255, 0, 0)); // a detail the median would erase survives the crop
    const Platform::Image cropped = RemoveBorders().apply(Platform::Image(bitmap, 2.0));
    EXPECT_EQ(cropped.pixelSize(), QSize(90, 170));
    EXPECT_EQ(cropped.scale(), 1.0);
    // The crop starts at (5, 12), so the detail drawn at (50, 100) is now found at (45, 88).
    EXPECT_EQ(QColor(cropped.image().pixel(45, 88)), QColor(255, 0, 0));
    // No bitmap: unchanged, no error.
    EXPECT_TRUE(RemoveBorders().apply(Platform::Image()).isNull());
}

TEST(ReduceMoire, ActsOnlyOnAPageWiderThanItsDisplay) {
    const Platform::CIImage input(page(QSize(200, 100), Qt::white, QRect(50, 20, 100, 60)));
    const ComicPageImageShader::ReduceMoire shader;
    // 100 points at scale 2 are exactly the page's 200 pixels, so nothing happens, even though a
    // height of 1 is far below the page's.
    const Platform::CIImage same = shader.apply(input, ScaledSize{QSizeF(100, 1), 2.0});
    EXPECT_EQ(same.pixels(), input.pixels());
    EXPECT_EQ(same.extent(), input.extent());
    // 99.5 points at scale 2 are 199 pixels, one fewer than the page has, and that alone triggers
    // the shader; the height of 5000 does not hold it back.
    const Platform::CIImage processed = shader.apply(input, ScaledSize{QSizeF(99.5, 5000), 2.0});
    EXPECT_EQ(processed.extent(), QRectF(-8, -8, 216, 116)); // the blur's spread is kept
}

TEST(ImageFilters, RefuseImagesWithoutAreaOrBeyondTheMemoryLeft) {
    const std::unique_ptr<ImageFilter> filters[] = {std::make_unique<ComicPageImageFilter::ReduceNoise>(),
                                                    std::make_unique<ComicPageImageFilter::Sharpness>(),
                                                    std::make_unique<ComicPageImageFilter::UnsharpMask>()};
    const Platform::CIImage empty(QImage(QSize(0, 5), QImage::Format_RGB32));
    const Platform::CIImage normal(page(QSize(100, 100), Qt::white, QRect(10, 10, 50, 50)));
    for (const auto& filter : filters) {
        EXPECT_THROW(filter->apply(empty), ImageFilterError);
        // Runs while the real memory figure still applies, and shows that these filters, unlike
        // the moiré shader, keep the page's size.
        EXPECT_EQ(filter->apply(normal).pixels().size(), QSize(100, 100));
        // Declared inside the loop so that it ends with each round; otherwise the next filter's
        // normal call would fail too.
        ReportedMemory memory(50000); // a 100 × 100 page needs 40,000 bytes, one and a half times that is too much
        EXPECT_THROW(filter->apply(normal), Fundrel::ImageMemoryError);
    }
    ReportedMemory memory(50000);
    // The error has to come from the check before the median filter. The later scan meets the same
    // limit by returning an empty rectangle, which would leave the page uncropped without an
    // error.
    EXPECT_THROW(RemoveBorders().apply(Platform::Image(normal.pixels())), Fundrel::ImageMemoryError);
}

TEST(ImageFilters, NamesAndIds) {
    EXPECT_EQ(ComicPageImageFilter::Sharpness::id(), QStringLiteral("filter_Sharpness"));
    EXPECT_EQ(ComicPageImageFilter::UnsharpMask::id(), QStringLiteral("filter_Unsharp_mask"));
    EXPECT_EQ(ComicPageImageShader::ReduceMoire::id(), QStringLiteral("viewFilter_Reduce_Moire"));
    EXPECT_EQ(RemoveBorders::id(), QStringLiteral("transformation_Remove_borders"));
    // Having an id does not make a filter selectable: sharpness is found by its id, while the
    // unsharp mask has one that the lookup does not accept.
    EXPECT_EQ(ComicPageImageFilter::fromId(ComicPageImageFilter::Sharpness::id()), ComicPageImageFilter(ComicPageImageFilter::sharpness));
    EXPECT_EQ(ComicPageImageFilter::fromId(ComicPageImageFilter::UnsharpMask::id()), std::nullopt);
}
