/*
 * Checks that an SVG is rewritten so that it draws only what it carries itself, and that data
 * which cannot be rewritten are refused. Colour is the evidence: documents are red, the picture on
 * disk and the embedded pictures are green, so the middle pixel of a drawing tells whether a
 * picture got in. Small helpers build the documents, `Platform::selfContainedSVG` rewrites them,
 * and `drawn` renders the result with Qt's own reader. Text searches in the rewritten bytes back
 * up the colour check. The later tests cover gzip input, the limits on depth and size, and how SVG
 * data are recognised.
 */
#include <Platform/ImageSource.h>
#include <Platform/SelfContainedSVG.h>
#include <Platform/Testing/ImageFixtures.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <zlib.h>

namespace fixtures = Platform::Testing;

namespace {

// A red document of 30 × 40 with `inner` drawn over it; `before` comes ahead of its root.
QByteArray document(const QByteArray& inner, const QByteArray& before = {}) {
    return fixtures::redSVG(QSize(30, 40), inner, before);
}

// An <image> over the whole document.
QByteArray image(const QByteArray& href, const QByteArray& attribute = "xlink:href") {
    return fixtures::svgImage(href, QRect(0, 0, 30, 40), attribute);
}

// The type is only a label and need not match the bytes; some cases below mislabel a picture on
// purpose.
QByteArray dataURI(const QByteArray& picture, const QByteArray& type = "image/png") {
    return fixtures::dataURI(picture, type);
}

// The default size is that of the documents, so the picture covers them whole.
QImage flat(QColor colour, QSize size = QSize(30, 40)) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

// As Qt's SVG reader draws the data, told that they are SVG.
QImage drawn(const QByteArray& svg) {
    QBuffer buffer;
    // The data must be set before the buffer is opened, as QBuffer ignores `setData` while it is
    // open.
    buffer.setData(svg);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "svg");
    // Without this the reader could choose another decoder by content; now data that are not SVG
    // give a null image.
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// The middle of a 30 × 40 drawing is pixel (15, 20). A null picture gives an invalid colour, whose
// channels read as 0, so a failed drawing is near neither red nor green.
QColor middleOf(const QImage& picture) {
    return picture.isNull() ? QColor() : picture.pixelColor(picture.width() / 2, picture.height() / 2);
}

// Each channel may differ by up to 39, which allows for JPEG loss and still keeps red and green,
// 255 apart in two channels, well separated.
bool isNear(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
           std::abs(a.blue() - b.blue()) < 40;
}

// Compresses in a single call: `deflateBound` gives an output size that is enough for the whole
// input, so one `deflate` with Z_FINISH must reach the end of the stream.
QByteArray gzipped(const QByteArray& data) {
    z_stream stream{};
    // Adding 16 to the window bits makes zlib write a gzip wrapper instead of its own. EXPECT is
    // used because ASSERT cannot stand in a function that returns a value.
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), '\0');
    // The cast only satisfies zlib's pointer type; `deflate` does not write to its input.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    // The bound is usually larger than the result, and the spare zero bytes would otherwise follow
    // the gzip stream as junk.
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// A green picture that lies outside every document: what none of them may draw.
class OutsidePicture : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test passes merely
        // because the outside picture is absent.
        ASSERT_TRUE(m_folder.isValid());
        // The file is flushed and closed when this object goes out of scope, before the test body
        // reads the picture.
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(fixtures::encodeWithQt(flat(Qt::green), "png"));
    }
    QByteArray path() const { return QFile::encodeName(m_folder.filePath(QStringLiteral("outside.png"))); }
    // Made anew for each test and removed with its contents when the fixture is destroyed.
    QTemporaryDir m_folder;
};

struct Reference {
    // Shown in the trace when a case fails.
    const char* name;
    // The document, given the outside picture's absolute path.
    std::function<QByteArray(const QByteArray&)> svg;
};

} // namespace

// Each way a document may name something outside itself: the reference is left out (the
// <image> with it), nothing names the outside picture any more, and the document is drawn red.
TEST_F(OutsidePicture, AReferenceOutsideTheDocumentIsLeftOut) {
    const Reference references[] = {
        {"image by absolute path", [](const QByteArray& p) { return document(image(p)); }},
        {"image by relative path", [](const QByteArray&) { return document(image("outside.png")); }},
        {"image by file URL", [](const QByteArray& p) { return document(image(QUrl::fromLocalFile(QFile::decodeName(p)).toEncoded())); }},
        {"image named by href alone", [](const QByteArray& p) { return document(image(p, "href")); }},
        {"image named with a prefix of its own",
         [](const QByteArray& p) {
             // The prefix `l` is bound to the XLink namespace, so a search for the literal
             // `xlink:href` would miss this reference.
             return document("<image xmlns:l=\"http://www.w3.org/1999/xlink\" width=\"30\" height=\"40\" l:href=\"" + p + "\"/>");
         }},
        {"image element with a prefix",
         [](const QByteArray& p) {
             // The same for the element: `s:image` is an SVG image although its text does not
             // start with `<image`.
             return document("<s:image xmlns:s=\"http://www.w3.org/2000/svg\" width=\"30\" height=\"40\" xlink:href=\"" + p + "\"/>");
         }},
        {"image by a path written in character references",
         [](const QByteArray& p) { return document(image("&#47;" + p.mid(1))); }},
        {"image by a data URI that is not base64",
         [](const QByteArray& p) { return document(image("data:image/svg+xml,%3Csvg%3E" + p)); }},
        {"image holding an SVG that names it",
         [](const QByteArray& p) { return document(image(dataURI(document(image(p)), "image/svg+xml"))); }},
        {"use of another document", [](const QByteArray& p) { return document("<use xlink:href=\"" + p + "#a\"/>"); }},
        {"filter image",
         [](const QByteArray& p) { return document("<filter id=\"f\"><feImage xlink:href=\"" + p + "\"/></filter>"); }},
        {"link", [](const QByteArray& p) { return document("<a xlink:href=\"file://" + p + "\"><circle r=\"2\"/></a>"); }},
        {"paint by URL", [](const QByteArray& p) { return document("<rect width=\"9\" height=\"9\" fill=\"url(" + p + "#g)\"/>"); }},
        {"style attribute",
         [](const QByteArray& p) { return document("<rect width=\"9\" height=\"9\" style=\"fill: URL( '" + p + "' )\"/>"); }},
        {"style sheet import and URL",
         [](const QByteArray& p) {
             // Two references in one sheet, an unquoted import and a quoted paint URL; both have
             // to go.
             return document("<style>@import url(" + p + ".css); rect { fill: url(\"" + p + "\") }</style>");
         }},
        {"style sheet in escapes", [](const QByteArray& p) { return document("<style>@\\69mport \"" + p + "\";</style>"); }},
        {"style sheet instruction",
         [](const QByteArray& p) { return document({}, "<?xml-stylesheet type=\"text/css\" href=\"" + p + ".css\"?>\n"); }},
        {"entity of the document type",
         [](const QByteArray& p) {
             // The external entity is declared ahead of the root and used in the text. The
             // document must still come out, so the declaration is dropped and not treated as an
             // error.
             return document("<text>&e;</text>", "<!DOCTYPE svg [<!ENTITY e SYSTEM \"" + p + "\">]>\n");
         }},
    };
    for (const Reference& reference : references) {
        SCOPED_TRACE(reference.name);
        const QByteArray hostile = reference.svg(path());
        const std::optional<QByteArray> svg = Platform::selfContainedSVG(hostile);
        // Leaving out a reference is not an error: each of these documents must still give a
        // result.
        ASSERT_TRUE(svg);
        // Every path used above ends in a name with this word, so finding it means that a
        // reference survived in plain text.
        EXPECT_FALSE(svg->contains("outside")) << svg->constData();
        // A nested SVG in base64 would hide the path from the search above, so the element itself
        // must be gone too; `:image` catches a prefixed one.
        EXPECT_FALSE(svg->contains(":image") || svg->contains("<image")) << svg->constData();
        EXPECT_TRUE(isNear(middleOf(drawn(*svg)), Qt::red)) << qPrintable(middleOf(drawn(*svg)).name());
    }
    // The drawing that the document alone gets, for the record: the outside picture.
    EXPECT_TRUE(isNear(middleOf(drawn(document(image(path())))), Qt::green));
}

// What a document keeps within itself is drawn as before: fragments, gradients, style sheets,
// text.
TEST(SelfContainedSVG, WhatStaysWithinTheDocumentIsDrawnAsBefore) {
    const QByteArray own = document(
        "<defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"#0000ff\"/><stop offset=\"1\" "
        "stop-color=\"#00ffff\"/></linearGradient><rect id=\"r\" width=\"10\" height=\"10\"/></defs>"
        "<style><![CDATA[ .b { fill: url(#g) } ]]></style>"
        "<use xlink:href=\"#r\" x=\"2\" y=\"2\" fill=\"url(#g)\"/><rect class=\"b\" x=\"15\" y=\"20\" width=\"10\" height=\"10\"/>"
        "<circle cx=\"8\" cy=\"30\" r=\"4\" style=\"fill:url(#g);stroke:black\"/>"
        "<text x=\"1\" y=\"39\" font-size=\"6\">A &amp; B</text>");
    const std::optional<QByteArray> svg = Platform::selfContainedSVG(own);
    ASSERT_TRUE(svg);
    // A reference to a fragment of the same document must keep its exact text.
    EXPECT_TRUE(svg->contains("xlink:href=\"#r\"")) << svg->constData();
    const QImage before = drawn(own);
    // Two null images compare equal, so without this check a document that cannot be drawn at all
    // would pass the comparison below.
    ASSERT_FALSE(before.isNull());
    // Compared pixel for pixel, without the tolerance used for colours elsewhere.
    EXPECT_EQ(drawn(*svg), before);
}

// A picture in a data: URI is drawn only when the system's decoders would read it given alone,
// and while the document's pictures stay within their pixels together.
TEST(SelfContainedSVG, AnEmbeddedPictureIsKeptOnlyWhenItPassesTheDecodersChecks) {
    const QByteArray greenPNG = fixtures::encodeWithQt(flat(Qt::green), "png");
    const QByteArray progressive = fixtures::progressiveJPEG(flat(Qt::green, QSize(64, 64))); // 10 scans
    ASSERT_FALSE(progressive.isEmpty());
    struct Case {
        const char* name;
        QByteArray inner;
        // Whether the picture is kept: the drawing is then green, otherwise the red of the
        // document shows.
        bool drawn;
    };
    // The limits traced: 10 scans and 190 repeats make 200. 20000 × 20000 is 400,000,000 pixels,
    // which `isDecodableSize` refuses; 8000 × 6000 is 48,000,000, which it would accept, so that
    // case needs the document's own lower limit. The two mislabelled or line-broken PNGs show that
    // content counts, not the type or the layout of the base64.
    const Case cases[] = {
        {"PNG", image(dataURI(greenPNG)), true},
        {"JPEG of a few scans", image(dataURI(progressive, "image/jpeg")), true},
        {"PNG in base64 cut into lines", image("data:image/png;base64,\n" + greenPNG.toBase64().insert(20, "\n  ")), true},
        {"PNG named as something else", image(dataURI(greenPNG, "image/jpeg")), true},
        {"JPEG of 200 scans", image(dataURI(fixtures::withLastScanRepeated(progressive, 190), "image/jpeg")), false},
        {"picture over the decoders' pixels", image(dataURI(fixtures::pngClaimingSize(20000, 20000))), false},
        {"picture over the document's pixels", image(dataURI(fixtures::pngClaimingSize(8000, 6000))), false},
        {"bytes that are no picture", image(dataURI("not a picture at all")), false},
        {"SVG", image(dataURI(document({}), "image/svg+xml")), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QByteArray> svg = Platform::selfContainedSVG(document(c.inner));
        ASSERT_TRUE(svg);
        // The embedded SVG is as red as the document around it, so for that case only this search
        // tells whether it was left out.
        EXPECT_EQ(svg->contains("<image"), c.drawn);
        EXPECT_TRUE(isNear(middleOf(drawn(*svg)), c.drawn ? Qt::green : Qt::red)) << qPrintable(middleOf(drawn(*svg)).name());
    }

    // Pictures within the limit one by one, but not together: those that come after the
    // limit is reached are left out.
    const QByteArray half = image(dataURI(fixtures::pngClaimingSize(5000, 5000)));
    const std::optional<QByteArray> svg = Platform::selfContainedSVG(document(half + half + image(dataURI(greenPNG))));
    ASSERT_TRUE(svg);
    // Only the number of pictures kept is checked, not which of the three they are.
    EXPECT_EQ(svg->count("<image"), 2) << svg->constData();
}

// Uses the fixture so that the path names a real green picture: a reference that survived
// compression and rewriting would show in the colour.
TEST_F(OutsidePicture, AGzipCompressedDocumentIsInflatedWithinItsBound) {
    const std::optional<QByteArray> svg = Platform::selfContainedSVG(gzipped(document(image(path()))));
    ASSERT_TRUE(svg);
    EXPECT_FALSE(svg->contains("outside"));
    EXPECT_TRUE(isNear(middleOf(drawn(*svg)), Qt::red));

    // Through the system's decoders, told by its content, it is read made self-contained.
    for (const QByteArray& data : {document(image(path())), gzipped(document(image(path())))}) {
        // No format is passed, so the source has to recognise both the plain and the compressed
        // data by itself.
        const std::unique_ptr<Platform::ImageSource> source = Platform::ImageSource::create(data);
        ASSERT_TRUE(source);
        // Compressed data report the same name as plain data, not a separate one.
        EXPECT_EQ(source->format(), "svg");
        const std::optional<Platform::ImageFrame> frame = source->frame(0);
        ASSERT_TRUE(frame);
        EXPECT_TRUE(isNear(middleOf(frame->image), Qt::red));
    }
}

// What is not a well-formed SVG document within the bounds is an error, never a crash.
TEST(SelfContainedSVG, WhatIsNoDocumentWithinTheBoundsIsRefused) {
    // A valid stream, halved below so that it fails for its missing end and not for its content.
    const QByteArray whole = gzipped(document({}));
    // Groups nested in the root so that the deepest is `depth` elements down.
    const auto nested = [](int depth) { return QByteArray("<g>").repeated(depth - 1) + QByteArray("</g>").repeated(depth - 1); };
    // The root counts as one level, so `nested(n)` writes n - 1 groups: for the maximum plus one,
    // that is the root and as many groups as the maximum. The oversized gzip holds as many spaces
    // as the byte limit allows, and the markup around them takes it over. The signature needs an
    // explicit length because it contains zero bytes, at which a plain string would end.
    const std::pair<const char*, QByteArray> cases[] = {
        {"nothing", QByteArray()},
        {"cut short", QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect")},
        {"not XML", QByteArray("\x89PNG\r\n\x1a\n and more")},
        {"another root", QByteArray("<html><svg/></html>")},
        {"elements nested too deep", document(nested(Platform::maximumSVGDepth + 1))},
        {"gzip cut short", whole.first(whole.size() / 2)},
        {"gzip of no document", gzipped("just words")},
        {"gzip that inflates past the bound",
         gzipped(document(QByteArray(qsizetype(Platform::maximumSVGBytes), ' ')))},
        {"gzip signature alone", QByteArray("\x1f\x8b\x08\0\0\0\0\0\0\x03", 10) + " junk"},
    };
    for (const auto& [name, data] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Platform::selfContainedSVG(data));
    }
    // Exactly the maximum depth is still accepted, so the refusal above comes from the one extra
    // level.
    EXPECT_TRUE(Platform::selfContainedSVG(document(nested(Platform::maximumSVGDepth))));
}

// The data Qt's SVG reader claims when a reader tells the format from the content.
TEST(SelfContainedSVG, DataAreToldAsQtsSVGReaderTellsThem) {
    // In the UTF-16 case, 12 is a length in bytes: six characters of two bytes each. `fromRawData`
    // only points at the literal, but joining it to the byte order mark copies it.
    const std::pair<QByteArray, bool> cases[] = {
        {"<?xml version=\"1.0\"?><svg/>", true},
        {"  <svg xmlns=\"http://www.w3.org/2000/svg\"/>", true},
        {"<!-- a drawing --><svg/>", true},
        {"<!DOCTYPE svg><svg/>", true},
        {gzipped("<svg/>"), true},
        {QByteArray("\xff\xfe") + QByteArray::fromRawData(reinterpret_cast<const char*>(u"<svg/>"), 12), true},
        {"                  <svg/>", false}, // past the 16 bytes Qt's reader looks at
        {fixtures::encodeWithQt(flat(Qt::green), "png"), false},
        {QByteArray(), false},
    };
    for (const auto& [data, svg] : cases) {
        SCOPED_TRACE(data.left(24).toStdString());
        // The same expected answer is held against Platform's own check and then against Qt's
        // reader, so a difference between the two fails here.
        EXPECT_EQ(Platform::isSVGData(data), svg);
        QBuffer buffer;
        buffer.setData(data);
        buffer.open(QIODevice::ReadOnly);
        // When no decoder claims the data, as with empty input, the format is empty, and that must
        // not count as SVG.
        EXPECT_EQ(Platform::isSVGFormat(QImageReader(&buffer).format()), svg);
    }
    // The compressed format's name counts as SVG too, and capital letters are accepted.
    EXPECT_TRUE(Platform::isSVGFormat("SVGZ"));
    EXPECT_FALSE(Platform::isSVGFormat("png"));
}
