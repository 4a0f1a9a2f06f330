/*
 * Makes encoded pictures in memory for tests and checks decoded ones against expected colours. One
 * group of functions hands a QImage to an encoder library, to Qt's writers or to an external
 * program, and turns a failure they report into empty bytes. Another group assembles PNG, GIF and
 * SVG data by hand, where the exact layout matters more than the picture; the PNG builders share
 * one chunk writer. A third edits the marker structure of a finished JPEG. The functions keep no
 * state between calls. The colours that the PNG fixtures carry are meant to be passed on to the
 * quadrant comparison at the end.
 */
#include <Platform/Testing/ImageFixtures.h>

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtEndian>

#include <avif/avif.h>
#include <jxl/encode.h>
#include <jxl/encode_cxx.h>
#include <libheif/heif.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace Platform::Testing {

QImage testPattern(QSize size, QColor corner, bool alpha) {
    QImage image(size, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(alpha ? QColor(0, 0, 0, 0) : QColor(Qt::white));
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), 0);
    gradient.setColorAt(0, QColor(20, 40, 200, alpha ? 128 : 255));
    gradient.setColorAt(1, QColor(230, 220, 30, alpha ? 128 : 255));
    // The rectangle starts at half the height but keeps the full size, so the part below the image
    // is clipped. The upper half keeps its plain fill, apart from the corner.
    painter.fillRect(QRect(QPoint(0, size.height() / 2), size), gradient);
    // The corner is a quarter of each side, 16 x 16 for a 64 x 64 picture. The minimum of 1 keeps
    // a corner in pictures less than 4 pixels wide or high, where the division gives 0.
    painter.fillRect(QRect(0, 0, std::max(1, size.width() / 4), std::max(1, size.height() / 4)), corner);
    return image;
}

QByteArray encodeWithQt(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (QByteArray(format) == "jpeg") {
        writer.setQuality(90);
    }
    // QBuffer writes straight into `bytes`, so they can be returned while it is still open. A
    // format without a writer makes write() fail, and whatever was written by then is dropped.
    return writer.write(image) ? bytes : QByteArray();
}

QByteArray encodeWebP(const QImage& image, bool lossless) {
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    uint8_t* output = nullptr;
    const size_t size = lossless ? WebPEncodeLosslessRGBA(rgba.constBits(), rgba.width(), rgba.height(),
                                                          int(rgba.bytesPerLine()), &output)
                                 : WebPEncodeRGBA(rgba.constBits(), rgba.width(), rgba.height(),
                                                  int(rgba.bytesPerLine()), 90, &output);
    // On failure libwebp answers size 0, which gives an empty array here. The bytes are copied
    // because the output belongs to libwebp and is released on the next line.
    QByteArray bytes(reinterpret_cast<const char*>(output), qsizetype(size));
    WebPFree(output);
    return bytes;
}

QByteArray encodeAnimatedWebP(const QList<QImage>& frames, const QList<int>& delaysMs) {
    if (frames.isEmpty()) {
        return {};
    }
    WebPAnimEncoderOptions options;
    WebPAnimEncoderOptionsInit(&options);
    // The first frame sets the canvas size for the whole animation, so the other frames need the
    // same size.
    const QSize size = frames.first().size();
    std::unique_ptr<WebPAnimEncoder, void (*)(WebPAnimEncoder*)> encoder(
        WebPAnimEncoderNew(size.width(), size.height(), &options), WebPAnimEncoderDelete);
    WebPConfig config;
    WebPConfigInit(&config);
    config.lossless = 1;
    int timestamp = 0;
    for (qsizetype i = 0; i < frames.size(); ++i) {
        const QImage rgba = frames[i].convertToFormat(QImage::Format_RGBA8888);
        WebPPicture picture;
        WebPPictureInit(&picture);
        // Must be set before the import: it makes libwebp keep the ARGB samples. Otherwise the
        // import converts to YUV, which loses colour before the lossless encoder sees it.
        picture.use_argb = 1;
        picture.width = rgba.width();
        picture.height = rgba.height();
        WebPPictureImportRGBA(&picture, rgba.constBits(), int(rgba.bytesPerLine()));
        const bool added = WebPAnimEncoderAdd(encoder.get(), &picture, timestamp, &config);
        // The encoder is done with the picture once the add call returns, so it is freed here,
        // ahead of the check, and the early return leaks nothing.
        WebPPictureFree(&picture);
        if (!added) {
            return {};
        }
        // WebP takes the time at which a frame starts, not how long it lasts, so the delays are
        // summed. Delays of 100 and 50 start the frames at 0 and 100 and leave the end at 150. A
        // delay missing from the list counts as 0.
        timestamp += delaysMs.value(i);
    }
    // A null frame closes the animation. Its timestamp gives the last frame its duration, which no
    // following frame could tell.
    WebPAnimEncoderAdd(encoder.get(), nullptr, timestamp, nullptr);
    WebPData data;
    WebPDataInit(&data);
    if (!WebPAnimEncoderAssemble(encoder.get(), &data)) {
        return {};
    }
    QByteArray bytes(reinterpret_cast<const char*>(data.bytes), qsizetype(data.size));
    WebPDataClear(&data);
    return bytes;
}

QByteArray encodeAVIF(const QImage& image) {
    // A libavif build may hold decoders alone; asking for a codec that can encode finds this out
    // before any work is done.
    if (!avifCodecName(AVIF_CODEC_CHOICE_AUTO, AVIF_CODEC_FLAG_CAN_ENCODE)) {
        return {};
    }
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    // Full chroma resolution (4:4:4) keeps sharp colour edges, such as that of the test pattern's
    // corner, from bleeding into neighbouring pixels through subsampling.
    std::unique_ptr<avifImage, void (*)(avifImage*)> avif(
        avifImageCreate(uint32_t(rgba.width()), uint32_t(rgba.height()), 8, AVIF_PIXEL_FORMAT_YUV444),
        avifImageDestroy);
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, avif.get());
    rgb.format = AVIF_RGB_FORMAT_RGBA;
    // The struct has one non-const pointer for both directions of conversion; RGB to YUV just
    // reads through it. It borrows the pixels of `rgba`, which must therefore live until the
    // conversion is done.
    rgb.pixels = const_cast<uint8_t*>(rgba.constBits());
    rgb.rowBytes = uint32_t(rgba.bytesPerLine());
    if (avifImageRGBToYUV(avif.get(), &rgb) != AVIF_RESULT_OK) {
        return {};
    }
    std::unique_ptr<avifEncoder, void (*)(avifEncoder*)> encoder(avifEncoderCreate(), avifEncoderDestroy);
    encoder->speed = AVIF_SPEED_FASTEST;
    avifRWData output = AVIF_DATA_EMPTY;
    if (avifEncoderWrite(encoder.get(), avif.get(), &output) != AVIF_RESULT_OK) {
        // The output may already hold memory when writing fails, and avifRWData has no destructor,
        // so both ways out free it.
        avifRWDataFree(&output);
        return {};
    }
    QByteArray bytes(reinterpret_cast<const char*>(output.data), qsizetype(output.size));
    avifRWDataFree(&output);
    return bytes;
}

QByteArray encodeHEIC(const QImage& image) {
    std::unique_ptr<heif_context, void (*)(heif_context*)> context(heif_context_alloc(), heif_context_free);
    heif_encoder* rawEncoder = nullptr;
    // This is where a libheif without an HEVC encoder shows itself: the call fails and the caller
    // gets empty bytes.
    if (heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &rawEncoder).code !=
        heif_error_Ok) {
        return {};
    }
    std::unique_ptr<heif_encoder, void (*)(heif_encoder*)> encoder(rawEncoder, heif_encoder_release);
    heif_image* rawImage = nullptr;
    if (heif_image_create(image.width(), image.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB,
                          &rawImage).code != heif_error_Ok) {
        return {};
    }
    std::unique_ptr<heif_image, void (*)(const heif_image*)> heifImage(rawImage, heif_image_release);
    heif_image_add_plane(rawImage, heif_channel_interleaved, image.width(), image.height(), 8);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(rawImage, heif_channel_interleaved, &stride);
    // Three bytes a pixel, matching the interleaved RGB plane created above; an alpha channel in
    // the source is dropped.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    for (int y = 0; y < rgb.height(); ++y) {
        // Rows are copied one at a time because the two sides pad them differently. A row 5 pixels
        // wide has 15 bytes of samples but takes 16 in QImage, while libheif chooses its own
        // stride.
        std::memcpy(plane + size_t(y) * size_t(stride), rgb.constScanLine(y), size_t(rgb.width()) * 3);
    }
    heif_encoder_set_lossy_quality(rawEncoder, 90);
    if (heif_context_encode_image(context.get(), rawImage, rawEncoder, nullptr, nullptr).code != heif_error_Ok) {
        return {};
    }
    QByteArray bytes;
    heif_writer writer{};
    writer.writer_api_version = 1;
    // libheif hands the finished file to this callback. The lambda captures nothing, so that it
    // converts to the C function pointer, and reaches the result through `userdata`, which is the
    // `&bytes` passed to heif_context_write.
    writer.write = [](heif_context*, const void* data, size_t size, void* userdata) {
        static_cast<QByteArray*>(userdata)->append(static_cast<const char*>(data), qsizetype(size));
        return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
    };
    if (heif_context_write(context.get(), &writer, &bytes).code != heif_error_Ok) {
        return {};
    }
    return bytes;
}

QByteArray encodeJXL(const QImage& image) {
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    const JxlEncoderPtr encoder = JxlEncoderMake(nullptr);
    JxlBasicInfo info;
    JxlEncoderInitBasicInfo(&info);
    info.xsize = uint32_t(rgba.width());
    info.ysize = uint32_t(rgba.height());
    info.bits_per_sample = 8;
    // The pixels handed over below have four channels. Alpha counts as an extra channel in JPEG XL
    // and has to be declared here, or the frame would not match the header.
    info.num_extra_channels = 1;
    info.alpha_bits = 8;
    info.uses_original_profile = JXL_FALSE;
    if (JxlEncoderSetBasicInfo(encoder.get(), &info) != JXL_ENC_SUCCESS) {
        return {};
    }
    JxlColorEncoding colour;
    JxlColorEncodingSetToSRGB(&colour, JXL_FALSE);
    JxlEncoderSetColorEncoding(encoder.get(), &colour);
    JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(encoder.get(), nullptr);
    // An alignment of 0 means rows without padding. That fits RGBA8888, whose rows of 4 bytes a
    // pixel already end on QImage's 4-byte boundary.
    const JxlPixelFormat format{4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    if (JxlEncoderAddImageFrame(settings, &format, rgba.constBits(), size_t(rgba.sizeInBytes())) !=
        JXL_ENC_SUCCESS) {
        return {};
    }
    // Tells the encoder that no more frames follow. Without it the output loop could not reach the
    // end of the file.
    JxlEncoderCloseInput(encoder.get());
    QByteArray bytes(4096, Qt::Uninitialized);
    size_t written = 0;
    for (;;) {
        // Worked out afresh in each round, because the resize at the end of the loop may move the
        // buffer. `written` is kept as an offset for the same reason and stays valid across the
        // move.
        auto* next = reinterpret_cast<uint8_t*>(bytes.data()) + written;
        size_t available = size_t(bytes.size()) - written;
        const JxlEncoderStatus status = JxlEncoderProcessOutput(encoder.get(), &next, &available);
        written = size_t(next - reinterpret_cast<uint8_t*>(bytes.data()));
        if (status == JXL_ENC_SUCCESS) {
            bytes.resize(qsizetype(written));
            return bytes;
        }
        if (status != JXL_ENC_NEED_MORE_OUTPUT) {
            return {};
        }
        // The buffer was too small: it doubles, 4096 to 8192 and so on, and the encoder carries on
        // after the bytes already written.
        bytes.resize(bytes.size() * 2);
    }
}

// Goes through files: the frames are saved as PNGs in a temporary folder, `convert` joins them,
// and the result is read into memory before the folder is removed with `folder` at the end of the
// function.
QByteArray encodeAnimatedGIF(const QList<QImage>& frames, const QList<int>& delaysCs) {
    QTemporaryDir folder;
    QStringList arguments;
    for (qsizetype i = 0; i < frames.size(); ++i) {
        const QString name = folder.filePath(QStringLiteral("frame%1.png").arg(i));
        if (!frames[i].save(name, "PNG")) {
            return {};
        }
        // ImageMagick applies a setting to the images named after it, so each delay has to stand
        // before its own file. A delay missing from the list counts as 0.
        arguments << QStringLiteral("-delay") << QString::number(delaysCs.value(i)) << name;
    }
    const QString output = folder.filePath(QStringLiteral("animation.gif"));
    arguments << output;
    QProcess convert;
    // One thread: ImageMagick's worker threads spin while they wait, and on a busy machine a
    // three-frame picture then takes minutes. Waited for however long it takes.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MAGICK_THREAD_LIMIT"), QStringLiteral("1"));
    convert.setProcessEnvironment(environment);
    convert.start(QStringLiteral("convert"), arguments);
    // Waiting also fails when the program could not be started, so a system without `convert`
    // gives empty bytes like a failed conversion does.
    if (!convert.waitForFinished(-1) || convert.exitStatus() != QProcess::NormalExit || convert.exitCode() != 0) {
        return {};
    }
    QFile file(output);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

namespace {

// Low byte first, as GIF stores its numbers: 300 becomes 0x2c 0x01. Bits above the sixteenth are
// dropped, so values must stay within 0 to 65535.
void appendLittleEndian16(QByteArray& bytes, int value) {
    bytes.append(char(value & 0xff));
    bytes.append(char((value >> 8) & 0xff));
}

// The image data of `pixels` pixels of the colour at `index` (of a four-colour table): LZW
// codes of three bits with a clear code before every second pixel, so that the code table
// never grows and nothing needs compressing. Sub-blocks of at most 255 bytes, then the end.
QByteArray gifImageData(qint64 pixels, int index) {
    constexpr int clearCode = 4;
    constexpr int endCode = 5;
    QByteArray packed;
    quint32 bits = 0;
    int bitCount = 0;
    const auto put = [&](int code) {
        // Codes fill each byte from its lowest bit upwards. At most 7 bits wait between calls, so
        // `bits` never holds more than 10. Three pixels of index 1 give the codes 4 1 1 4 1 5,
        // which pack into 0x4c 0x98 0x02.
        bits |= quint32(code) << bitCount;
        bitCount += 3;
        while (bitCount >= 8) {
            packed.append(char(bits & 0xff));
            bits >>= 8;
            bitCount -= 8;
        }
    };
    for (qint64 pixel = 0; pixel < pixels; ++pixel) {
        // The decoder adds a table entry with the second pixel after a clear, and clearing again
        // at once keeps the count below the point where codes would widen to four bits.
        if (pixel % 2 == 0) {
            put(clearCode);
        }
        put(index);
    }
    put(endCode);
    // The last codes seldom end on a byte boundary; what is left goes out as one more byte, its
    // upper bits zero.
    if (bitCount > 0) {
        packed.append(char(bits & 0xff));
    }
    QByteArray data(1, char(2)); // the minimum code size
    for (qsizetype at = 0; at < packed.size(); at += 255) {
        const QByteArray block = packed.mid(at, 255);
        // A sub-block's length is a single byte, hence the limit of 255: 600 bytes are split into
        // 255, 255 and 90.
        data.append(char(block.size()));
        data.append(block);
    }
    data.append(char(0));
    return data;
}

} // namespace

QByteArray animatedGIFOfOnePixelChanges(QSize canvas, int frameCount, QColor first, QColor second, int delayCs) {
    QByteArray gif("GIF89a");
    appendLittleEndian16(gif, canvas.width());
    appendLittleEndian16(gif, canvas.height());
    gif.append(char(0x91)); // a global table of four colours
    gif.append(char(0));
    gif.append(char(0));
    // Frames use indexes 0 and 1 alone. Black and white fill the table up to the four entries
    // announced in the header, without which a decoder would take the following bytes for colours.
    for (const QColor& colour : {first, second, QColor(Qt::black), QColor(Qt::white)}) {
        gif.append(char(colour.red()));
        gif.append(char(colour.green()));
        gif.append(char(colour.blue()));
    }
    // Loops for ever.
    gif.append(QByteArray::fromHex("21ff0b") + "NETSCAPE2.0" + QByteArray::fromHex("0301000000"));
    for (int frame = 0; frame < frameCount; ++frame) {
        // Shown for `delayCs`, then left in place under the next frame.
        gif.append(QByteArray::fromHex("21f90404"));
        appendLittleEndian16(gif, delayCs);
        gif.append(QByteArray::fromHex("0000"));
        const QSize size = frame == 0 ? canvas : QSize(1, 1);
        gif.append(char(0x2c));
        appendLittleEndian16(gif, 0);
        appendLittleEndian16(gif, 0);
        appendLittleEndian16(gif, size.width());
        appendLittleEndian16(gif, size.height());
        gif.append(char(0));
        // Even frames are painted with `first` and odd ones with `second`, so frame 1 changes the
        // pixel and frame 2 changes it back. The product is taken in 64 bits so that a large
        // canvas cannot overflow an int.
        gif.append(gifImageData(qint64(size.width()) * size.height(), frame % 2));
    }
    gif.append(char(0x3b));
    return gif;
}

QByteArray encodeAs(const QImage& image, const QString& format) {
    if (format == QLatin1String("webp")) {
        return encodeWebP(image);
    }
    if (format == QLatin1String("webp lossless")) {
        return encodeWebP(image, true);
    }
    if (format == QLatin1String("avif")) {
        return encodeAVIF(image);
    }
    if (format == QLatin1String("heic")) {
        return encodeHEIC(image);
    }
    if (format == QLatin1String("jxl")) {
        return encodeJXL(image);
    }
    if (format == QLatin1String("gif")) {
        // A single frame goes through the animation path too, since Qt has no GIF writer.
        return encodeAnimatedGIF({image}, {0});
    }
    // Other names go to Qt unchanged; one it does not know fails there and comes back as empty
    // bytes. The temporary Latin-1 string lives until the call returns, which keeps the pointer
    // valid.
    return encodeWithQt(image, format.toLatin1().constData());
}

namespace {

// One PNG chunk: its length, type, payload and CRC.
QByteArray pngChunk(const char* type, const QByteArray& payload) {
    // Type and payload are joined first because the CRC covers both, while the length counts the
    // payload alone and is itself outside the CRC. An empty payload, as in IEND, still gets a
    // length of 0 and a CRC.
    QByteArray body(type, 4);
    body += payload;
    QByteArray length(4, 0);
    qToBigEndian(quint32(payload.size()), length.data());
    QByteArray crc(4, 0);
    qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))), crc.data());
    return length + body + crc;
}

} // namespace

QByteArray pngClaimingSize(quint32 width, quint32 height) {
    // The size is written as claimed, with no pixels made to match, so a huge claim costs nothing
    // here. The bytes not set below stay 0: standard compression and filtering, no interlacing.
    QByteArray header(13, 0);
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    header[8] = 8; // bit depth
    header[9] = 6; // RGBA
    const QByteArray idat = QByteArray::fromHex("789c030000000001");
    return QByteArray::fromHex("89504e470d0a1a0a") + pngChunk("IHDR", header) + pngChunk("IDAT", idat) +
           pngChunk("IEND", {});
}

QByteArray flatGreyPNG(int side, int grey, bool interlaced) {
    QByteArray header(13, 0);
    qToBigEndian(quint32(side), header.data());
    qToBigEndian(quint32(side), header.data() + 4);
    header[8] = 8; // bit depth; colour type 0, grey
    header[12] = interlaced ? 1 : 0;
    // One row serves for the whole picture: a filter byte followed by `side` equal samples.
    QByteArray row(side + 1, char(grey));
    row[0] = 0; // no filter
    // Runs of one byte: run-length coding alone packs them as tightly as deflate can, fast.
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15, 8, Z_RLE);
    QByteArray compressed;
    char buffer[1 << 16];
    // Runs once more than there are rows: the extra round brings no input and finishes the stream.
    // For a side of 12000 about 144 MB pass through deflate this way, while memory holds one row,
    // a 64 KiB buffer and the compressed result.
    for (int y = 0; y <= side; ++y) {
        const bool last = y == side;
        // deflate moves this pointer forward as it reads, so it is set back to the start of the
        // row each time.
        stream.next_in = reinterpret_cast<Bytef*>(row.data());
        stream.avail_in = last ? 0 : uInt(row.size());
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            // A completely filled buffer may mean that more output is waiting, so deflate is
            // called again until it leaves room to spare.
            compressed.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return QByteArray::fromHex("89504e470d0a1a0a") + pngChunk("IHDR", header) + pngChunk("IDAT", compressed) +
           pngChunk("IEND", {});
}

QByteArray redSVG(QSize size, const QByteArray& inner, const QByteArray& before) {
    const QByteArray width = QByteArray::number(size.width());
    const QByteArray height = QByteArray::number(size.height());
    // `before` follows the XML declaration, which must come first in a document, and `inner`
    // follows the red rectangle, because SVG paints later elements over earlier ones. Both are
    // inserted as given, so they must be well-formed. The xlink namespace is declared for the
    // attribute that svgImage writes by default.
    return "<?xml version=\"1.0\"?>\n" + before +
           "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" + width +
           "\" height=\"" + height + "\"><rect width=\"" + width + "\" height=\"" + height + "\" fill=\"#ff0000\"/>" +
           inner + "</svg>";
}

// The values are inserted without escaping, so an `href` holding a quote or an ampersand must come
// already escaped. Passing "href" as the attribute gives the form without a namespace.
QByteArray svgImage(const QByteArray& href, QRect area, const QByteArray& attribute) {
    return "<image x=\"" + QByteArray::number(area.x()) + "\" y=\"" + QByteArray::number(area.y()) + "\" width=\"" +
           QByteArray::number(area.width()) + "\" height=\"" + QByteArray::number(area.height()) + "\" " + attribute +
           "=\"" + href + "\"/>";
}

QByteArray dataURI(const QByteArray& picture, const QByteArray& type) {
    return "data:" + type + ";base64," + picture.toBase64();
}

QByteArray progressiveJPEG(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    // Must be set before write(), which then emits several scans. The quality is left at Qt's
    // default, unlike the 90 of encodeWithQt.
    writer.setProgressiveScanWrite(true);
    return writer.write(image) ? bytes : QByteArray();
}

QByteArray withLastScanRepeated(const QByteArray& jpeg, int times) {
    // Entropy-coded data never hold an unstuffed 0xFF 0xDA: the last one starts the last
    // scan, which runs to the end-of-image marker.
    const qsizetype lastScan = jpeg.lastIndexOf(QByteArray("\xff\xda"));
    if (lastScan < 0 || !jpeg.endsWith("\xff\xd9")) {
        return {};
    }
    // The scan's header and data, without the two bytes of the end marker. Huffman tables defined
    // earlier stay in force, so copies need nothing more. With 1000 bytes and the last scan at
    // 900, the scan is 98 bytes long, and three more copies make 1294.
    const QByteArray scan = jpeg.mid(lastScan, jpeg.size() - 2 - lastScan);
    return jpeg.left(jpeg.size() - 2) + scan.repeated(times) + QByteArray("\xff\xd9");
}

QList<NamedJpeg> withBytesBetweenMarkers(const QByteArray& jpeg) {
    // As above, every 0xFF 0xDA starts a scan.
    const QByteArray scanStart("\xff\xda");
    QByteArray strayAfterStart = jpeg;
    // Offset 2 lies just behind the two-byte start-of-image marker.
    strayAfterStart.insert(2, '\0');
    QByteArray filled = jpeg;
    filled.replace(scanStart, QByteArray("\xff\xff\xff\xda"));
    QByteArray strayBeforeScan = jpeg;
    // Takes the first scan, so the JPEG must hold at least one.
    strayBeforeScan.insert(jpeg.indexOf(scanStart), QByteArray("\x5a"));
    return {
        {QStringLiteral("a stray byte after the start of image"), strayAfterStart},
        {QStringLiteral("fill bytes before every scan"), filled},
        {QStringLiteral("a stray byte before the first scan"), strayBeforeScan},
    };
}

namespace {

// A PNG whose quarter q (0 top left … 3 bottom right) has the samples `samples[q]` (palette
// index, grey, grey and alpha, RGB or RGBA, each 0-255; 16-bit samples are v × 257).
QByteArray writePng(QSize size, int colourType, int depth, const QList<QList<int>>& samples, const QList<QColor>& palette) {
    QByteArray header(13, 0);
    qToBigEndian(quint32(size.width()), header.data());
    qToBigEndian(quint32(size.height()), header.data() + 4);
    header[8] = char(depth);
    header[9] = char(colourType);
    QByteArray raw;
    for (int y = 0; y < size.height(); ++y) {
        raw.append(char(0)); // no filter
        quint32 bits = 0;
        int pending = 0;
        for (int x = 0; x < size.width(); ++x) {
            // With an odd size the middle column and row belong to the right and bottom quarters:
            // a width of 5 puts columns 0 and 1 on the left, 2 to 4 on the right.
            const int quarter = (y >= size.height() / 2 ? 2 : 0) + (x >= size.width() / 2 ? 1 : 0);
            for (int sample : samples[quarter]) {
                if (depth == 16) {
                    // Writing the byte twice multiplies it by 257: 200 becomes 0xc8c8, which is
                    // 51400. Scaled back to 8 bits it is exactly 200 again.
                    raw.append(char(sample)).append(char(sample));
                } else if (depth == 8) {
                    raw.append(char(sample));
                } else {
                    // Small samples fill a byte from its highest bit down: 1, 1, 3, 3 at two bits
                    // give 0x5f. Depths of 1, 2 and 4 divide 8, so `pending` meets 8 exactly and
                    // no sample straddles two bytes.
                    bits = (bits << depth) | quint32(sample);
                    pending += depth;
                    if (pending == 8) {
                        raw.append(char(bits));
                        bits = 0;
                        pending = 0;
                    }
                }
            }
        }
        // PNG rows start on a byte boundary. Five samples of two bits leave two bits over, which
        // move to the top of a last byte with zeros below them.
        if (pending > 0) {
            raw.append(char(bits << (8 - pending)));
        }
    }
    QByteArray png = QByteArray::fromHex("89504e470d0a1a0a") + pngChunk("IHDR", header);
    // Only the palette fixtures pass colours; PNG requires this chunk to stand before the image
    // data.
    if (!palette.isEmpty()) {
        QByteArray entries;
        for (const QColor& c : palette) {
            entries.append(char(c.red())).append(char(c.green())).append(char(c.blue()));
        }
        png += pngChunk("PLTE", entries);
    }
    QByteArray compressed = qCompress(raw, 9).mid(4); // qCompress prefixes the length to a zlib stream
    return png + pngChunk("IDAT", compressed) + pngChunk("IEND", {});
}

} // namespace

QList<PngColourTypeFixture> pngOfEveryColourType(QSize size) {
    const QList<QColor> four{QColor(220, 30, 30), QColor(40, 170, 60), QColor(30, 60, 200), QColor(240, 200, 40)};
    const QList<QColor> two{four[0], four[2]};
    QList<PngColourTypeFixture> fixtures;
    // A full colour map of 2^depth entries, as editors save one: a grey ramp, with the
    // quarters' colours at the given places in it.
    const auto palette = [&](int depth, const QList<QColor>& colours, const QList<int>& indexes) {
        const int entries = 1 << depth;
        QList<QColor> map;
        for (int i = 0; i < entries; ++i) map.append(QColor::fromHsv(0, 0, i * 255 / std::max(1, entries - 1)));
        QList<QList<int>> samples;
        for (int q = 0; q < 4; ++q) {
            // The quarter's colour replaces a grey of the ramp, and the sample written is its
            // place in the map, not the quarter's number.
            map[indexes[q]] = colours[q];
            samples.append(QList<int>{indexes[q]});
        }
        fixtures.append({QStringLiteral("palette %1-bit").arg(depth), writePng(size, 3, depth, samples, map), colours});
    };
    // One bit allows two colours, so diagonally opposite quarters share one: red at top left and
    // bottom right, blue in the other two.
    palette(1, {two[0], two[1], two[1], two[0]}, {0, 1, 1, 0});
    palette(2, four, {1, 3, 0, 2});
    palette(4, four, {15, 9, 4, 1});
    palette(8, four, {200, 17, 133, 255});
    const auto grey = [&](const QString& name, int type, int depth, const QList<int>& levels, const QList<int>& alphas) {
        QList<QList<int>> samples;
        QList<QColor> shown;
        const int top = (1 << depth) - 1;
        for (int q = 0; q < 4; ++q) {
            // Levels are given on the 0-255 scale and brought down to the depth: at two bits 85
            // becomes 1, and `shownLevel` brings it back to 85. The expected colour comes from the
            // sample really stored, so rounding cannot cause a mismatch. Alpha is not scaled,
            // which is right for 8 bits alone.
            const int level = levels[q] * top / 255;
            samples.append(alphas.isEmpty() ? QList<int>{level} : QList<int>{level, alphas[q]});
            const int shownLevel = level * 255 / top;
            shown.append(QColor(shownLevel, shownLevel, shownLevel, alphas.isEmpty() ? 255 : alphas[q]));
        }
        fixtures.append({name, writePng(size, type, depth, samples, {}), shown});
    };
    grey(QStringLiteral("grey 2-bit"), 0, 2, {0, 85, 170, 255}, {});
    grey(QStringLiteral("grey 8-bit"), 0, 8, {30, 90, 160, 230}, {});
    grey(QStringLiteral("grey and alpha 8-bit"), 4, 8, {30, 90, 160, 230}, {255, 128, 255, 255});
    const auto colour = [&](const QString& name, int depth, bool alpha) {
        QList<QList<int>> samples;
        QList<QColor> shown;
        // The bottom left quarter is the translucent one here; in the grey fixture with alpha it
        // is the top right.
        const QList<int> alphas{255, 255, 128, 255};
        for (int q = 0; q < 4; ++q) {
            const QColor c = four[q];
            samples.append(alpha ? QList<int>{c.red(), c.green(), c.blue(), alphas[q]} : QList<int>{c.red(), c.green(), c.blue()});
            shown.append(QColor(c.red(), c.green(), c.blue(), alpha ? alphas[q] : 255));
        }
        // The samples remain 8-bit values at either depth, since writePng widens them for 16 bits.
        // The same expected colours therefore hold for both.
        fixtures.append({name, writePng(size, alpha ? 6 : 2, depth, samples, {}), shown});
    };
    colour(QStringLiteral("RGB 8-bit"), 8, false);
    colour(QStringLiteral("RGBA 8-bit"), 8, true);
    colour(QStringLiteral("RGB 16-bit"), 16, false);
    colour(QStringLiteral("RGBA 16-bit"), 16, true);
    return fixtures;
}

QString quadrantMismatch(const QImage& shown, const QList<QColor>& quadrants, int tolerance, QColor under) {
    const QImage image = shown.convertToFormat(QImage::Format_ARGB32);
    const int halfWidth = image.width() / 2;
    const int halfHeight = image.height() / 2;
    for (int q = 0; q < 4; ++q) {
        QColor expected = quadrants[q];
        // The default, transparent, skips this step, and alpha is then compared as stored.
        // Blending makes the expected colour opaque: red 30 at alpha 128 over white gives 30 ×
        // 0.502 + 255 × 0.498, rounded to 142.
        if (under.alpha() == 255) {
            const double a = expected.alphaF();
            const auto over = [a](int top, int bottom) { return int(std::lround(top * a + bottom * (1 - a))); };
            expected = QColor(over(expected.red(), under.red()), over(expected.green(), under.green()),
                              over(expected.blue(), under.blue()));
        }
        for (int i = 1; i <= 3; ++i) {
            for (int j = 1; j <= 3; ++j) {
                // The points lie at one, two and three quarters of the way across the quarter. In
                // a picture 100 wide that is x = 12, 25 and 37 on the left and 62, 75 and 87 on
                // the right, clear of edges that scaling may have blurred.
                const int x = (q % 2) * halfWidth + halfWidth * i / 4;
                const int y = (q / 2) * halfHeight + halfHeight * j / 4;
                const QColor actual = QColor::fromRgba(image.pixel(x, y));
                const int difference = std::max({std::abs(actual.red() - expected.red()), std::abs(actual.green() - expected.green()),
                                                 std::abs(actual.blue() - expected.blue()), std::abs(actual.alpha() - expected.alpha())});
                // The worst of the four channels decides, and a difference equal to the tolerance
                // still passes. The search ends at the first point that fails, so the message
                // describes that one alone.
                if (difference > tolerance) {
                    return QStringLiteral("at (%1, %2) of %3 x %4: %5 where %6 was expected")
                        .arg(x).arg(y).arg(image.width()).arg(image.height())
                        .arg(actual.name(QColor::HexArgb), expected.name(QColor::HexArgb));
                }
            }
        }
    }
    return {};
}

} // namespace Platform::Testing
