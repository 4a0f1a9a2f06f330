#include <Platform/SelfContainedSVG.h>

#include <Platform/ImageSource.h>

#include <pugixml.hpp>
#include <zlib.h>

#include <QString>
#include <QStringDecoder>

#include <cstring>
#include <string>
#include <vector>

namespace Platform {

// How a document is made self-contained: it is parsed by pugixml, which keeps no document
// type, processing instruction or comment and expands no entity but XML's own, so that what
// is checked is what Qt's reader later sees; every element is visited once, its references
// judged on their decoded values, and the document written again. Qt's reader then parses
// bytes that hold nothing but what was checked.

namespace {

constexpr qint64 pictureBytesBudget = maximumSVGPicturePixels * 4;

// Gzip data inflated, no more than `maximumSVGBytes`; nothing when they do not inflate whole.
std::optional<QByteArray> inflated(const QByteArray& data) {
    z_stream stream{};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
        return std::nullopt;
    }
    struct End {
        z_stream* stream;
        ~End() { inflateEnd(stream); }
    } end{&stream};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    std::string out; // grows geometrically, as Qt 6.4's QByteArray::append does not
    char buffer[1 << 16];
    for (;;) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        const int status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) {
            return std::nullopt;
        }
        const size_t produced = sizeof buffer - stream.avail_out;
        if (qint64(out.size() + produced) > maximumSVGBytes) {
            return std::nullopt;
        }
        out.append(buffer, produced);
        if (status == Z_STREAM_END) {
            return QByteArray(out.data(), qsizetype(out.size()));
        }
        if (produced == 0 && stream.avail_in == 0) {
            return std::nullopt; // cut short
        }
    }
}

// The name after its prefix, if any.
const char* localName(const char* name) {
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

bool isNamed(const char* name, const char* local) {
    return QLatin1String(localName(name)).compare(QLatin1String(local), Qt::CaseInsensitive) == 0;
}

int depthOf(const pugi::xml_node& top) {
    int deepest = 0;
    int depth = 0;
    pugi::xml_node node = top.first_child();
    while (node) {
        if (node.type() == pugi::node_element) {
            deepest = std::max(deepest, depth + 1);
        }
        if (node.first_child()) {
            node = node.first_child();
            ++depth;
            continue;
        }
        while (node && !node.next_sibling() && node != top) {
            node = node.parent();
            --depth;
        }
        if (!node || node == top) {
            break;
        }
        node = node.next_sibling();
    }
    return deepest;
}

bool isFragment(QStringView reference) {
    return reference.trimmed().startsWith(u'#');
}

// CSS with every reference that leaves the document removed: `url(…)` not naming a fragment
// becomes `none`, `@import` rules go. Nothing for CSS with escapes, which could spell either.
std::optional<QString> cssWithinDocument(QString css) {
    if (css.contains(u'\\')) {
        return std::nullopt;
    }
    for (qsizetype at = css.indexOf(QLatin1String("@import"), 0, Qt::CaseInsensitive); at >= 0;
         at = css.indexOf(QLatin1String("@import"), at, Qt::CaseInsensitive)) {
        const qsizetype end = css.indexOf(u';', at);
        css.remove(at, end < 0 ? css.size() - at : end + 1 - at);
    }
    for (qsizetype at = css.indexOf(QLatin1String("url("), 0, Qt::CaseInsensitive); at >= 0;
         at = css.indexOf(QLatin1String("url("), at, Qt::CaseInsensitive)) {
        qsizetype target = at + 4;
        while (target < css.size() && css.at(target).isSpace()) {
            ++target;
        }
        const QChar quote = target < css.size() && (css.at(target) == u'"' || css.at(target) == u'\'') ? css.at(target)
                                                                                                    : QChar();
        const qsizetype start = quote.isNull() ? target : target + 1;
        const qsizetype closingQuote = quote.isNull() ? start : css.indexOf(quote, start);
        qsizetype close = closingQuote < 0 ? -1 : css.indexOf(u')', closingQuote);
        if (close < 0) {
            close = css.size() - 1; // unclosed: it runs to the end, as CSS reads it
        }
        if (start < css.size() && css.at(start) == u'#') {
            at = close + 1;
            continue;
        }
        css.replace(at, close + 1 - at, QStringLiteral("none"));
        at += 4;
    }
    return css;
}

bool mayHoldCSSReference(const char* value) {
    const QLatin1String text(value);
    return text.contains(QLatin1String("url"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("@import"), Qt::CaseInsensitive);
}

// The pictures of one document, checked against what they take together.
class PictureBudget {
public:
    // The `data:` URI, written again in the one form Qt's reader takes, for a picture the
    // system's decoders read as they read it alone and that fits what is left; nothing else.
    std::optional<QByteArray> embedded(QStringView reference) {
        const QStringView uri = reference.trimmed();
        if (!uri.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) {
            return std::nullopt;
        }
        const qsizetype comma = uri.indexOf(u',');
        if (comma < 0 || !uri.first(comma).endsWith(QLatin1String(";base64"), Qt::CaseInsensitive)) {
            return std::nullopt;
        }
        const QByteArray picture = QByteArray::fromBase64(uri.sliced(comma + 1).toLatin1());
        if (picture.isEmpty() || isSVGData(picture) || !hasDecodableScanCount(picture)) {
            return std::nullopt;
        }
        const std::unique_ptr<ImageSource> source = ImageSource::create(picture);
        // HEIF and JPEG XL pictures are the system's own decoders', which Qt's reader lacks.
        if (!source || source->format() == "heif" || source->format() == "jxl" || isSVGFormat(source->format())) {
            return std::nullopt;
        }
        const QSize size = source->size();
        if (!size.isValid() || !isDecodableSize(size.width(), size.height())) {
            return std::nullopt;
        }
        const qint64 pixels = qint64(size.width()) * size.height();
        if (pixels > maximumSVGPicturePixels - m_pixels) {
            return std::nullopt;
        }
        if (const std::optional<ReducedReadCost> cost = reducedReadCost(picture)) {
            if (cost->heldBytes > pictureBytesBudget || cost->inflatedBytes > pictureBytesBudget ||
                cost->expandedBytes > pictureBytesBudget) {
                return std::nullopt;
            }
        }
        m_pixels += pixels;
        return QByteArray("data:image/") + source->format() + ";base64," + picture.toBase64();
    }

private:
    qint64 m_pixels = 0;
};

// Makes one element self-contained; false when it is to be left out.
bool keepWithinDocument(pugi::xml_node element, PictureBudget& pictures) {
    const bool isImage = isNamed(element.name(), "image");
    std::vector<pugi::xml_attribute> dropped;
    for (pugi::xml_attribute attribute : element.attributes()) {
        const char* value = attribute.value();
        if (isNamed(attribute.name(), "href")) {
            if (isImage) {
                const std::optional<QByteArray> picture = pictures.embedded(QString::fromUtf8(value));
                if (!picture) {
                    return false;
                }
                attribute.set_value(picture->constData());
            } else if (!isFragment(QString::fromUtf8(value))) {
                dropped.push_back(attribute);
            }
        } else if (isNamed(attribute.name(), "style") || mayHoldCSSReference(value)) {
            const std::optional<QString> css = cssWithinDocument(QString::fromUtf8(value));
            if (css) {
                attribute.set_value(css->toUtf8().constData());
            } else {
                dropped.push_back(attribute);
            }
        }
    }
    for (const pugi::xml_attribute& attribute : dropped) {
        element.remove_attribute(attribute);
    }
    if (isNamed(element.name(), "style")) {
        for (pugi::xml_node text : element.children()) {
            if (text.type() != pugi::node_pcdata && text.type() != pugi::node_cdata) {
                continue;
            }
            const std::optional<QString> css = cssWithinDocument(QString::fromUtf8(text.value()));
            if (!css) {
                return false;
            }
            text.set_value(css->toUtf8().constData());
        }
    }
    return true;
}

struct StringWriter final : pugi::xml_writer {
    QByteArray bytes;
    void write(const void* data, size_t size) override { bytes.append(static_cast<const char*>(data), qsizetype(size)); }
};

} // namespace

bool isSVGData(const QByteArray& data) {
    if (data.startsWith("\x1f\x8b")) {
        return true;
    }
    // As Qt's reader looks: the first 16 characters of the first 64 bytes read as text (UTF-8,
    // or what a byte order mark names), without the spaces around them. It also wants 8 bytes
    // at least; shorter data are told as SVG all the same, which a reader then refuses.
    const QByteArray head = data.first(std::min<qsizetype>(data.size(), 64));
    QStringDecoder decoder(QStringConverter::encodingForData(head, u'<').value_or(QStringConverter::Utf8));
    const QString text = QString(decoder.decode(head)).left(16).trimmed();
    return text.startsWith(QLatin1String("<?xml")) || text.startsWith(QLatin1String("<svg")) ||
           text.startsWith(QLatin1String("<!--")) || text.startsWith(QLatin1String("<!DOCTYPE svg"));
}

bool isSVGFormat(const QByteArray& format) {
    const QByteArray name = format.toLower();
    return name == "svg" || name == "svgz";
}

std::optional<QByteArray> selfContainedSVG(const QByteArray& data) {
    std::optional<QByteArray> text = data.startsWith("\x1f\x8b") ? inflated(data) : std::optional<QByteArray>(data);
    if (!text || text->size() > maximumSVGBytes) {
        return std::nullopt;
    }
    pugi::xml_document document;
    // No parse_doctype, parse_pi, parse_comments: none of them is kept, and no entity of a
    // document type is expanded.
    const unsigned options =
        pugi::parse_cdata | pugi::parse_escapes | pugi::parse_wconv_attribute | pugi::parse_eol | pugi::parse_ws_pcdata;
    if (!document.load_buffer(text->constData(), size_t(text->size()), options, pugi::encoding_auto)) {
        return std::nullopt;
    }
    text.reset();
    const pugi::xml_node root = document.document_element();
    if (!root || !isNamed(root.name(), "svg") || depthOf(document) > maximumSVGDepth) {
        return std::nullopt;
    }
    // Visited in document order without recursion; an element left out takes what it holds.
    PictureBudget pictures;
    pugi::xml_node node = root;
    while (node) {
        pugi::xml_node next;
        const bool kept = node.type() != pugi::node_element || keepWithinDocument(node, pictures);
        if (kept && node.first_child()) {
            next = node.first_child();
        } else {
            for (pugi::xml_node up = node; up && up != root; up = up.parent()) {
                if (up.next_sibling()) {
                    next = up.next_sibling();
                    break;
                }
            }
        }
        if (!kept) {
            if (node == root) {
                return std::nullopt;
            }
            node.parent().remove_child(node);
        }
        node = next;
    }
    StringWriter writer;
    writer.bytes = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    root.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return writer.bytes;
}

} // namespace Platform
