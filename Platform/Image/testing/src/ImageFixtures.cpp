#include <Platform/Testing/ImageFixtures.h>

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <avif/avif.h>
#include <jxl/encode.h>
#include <jxl/encode_cxx.h>
#include <libheif/heif.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <zlib.h>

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
    painter.fillRect(QRect(QPoint(0, size.height() / 2), size), gradient);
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
    return writer.write(image) ? bytes : QByteArray();
}

QByteArray encodeWebP(const QImage& image, bool lossless) {
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    uint8_t* output = nullptr;
    const size_t size = lossless ? WebPEncodeLosslessRGBA(rgba.constBits(), rgba.width(), rgba.height(),
                                                          int(rgba.bytesPerLine()), &output)
                                 : WebPEncodeRGBA(rgba.constBits(), rgba.width(), rgba.height(),
                                                  int(rgba.bytesPerLine()), 90, &output);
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
        picture.use_argb = 1;
        picture.width = rgba.width();
        picture.height = rgba.height();
        WebPPictureImportRGBA(&picture, rgba.constBits(), int(rgba.bytesPerLine()));
        const bool added = WebPAnimEncoderAdd(encoder.get(), &picture, timestamp, &config);
        WebPPictureFree(&picture);
        if (!added) {
            return {};
        }
        timestamp += delaysMs.value(i);
    }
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
    if (!avifCodecName(AVIF_CODEC_CHOICE_AUTO, AVIF_CODEC_FLAG_CAN_ENCODE)) {
        return {};
    }
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    std::unique_ptr<avifImage, void (*)(avifImage*)> avif(
        avifImageCreate(uint32_t(rgba.width()), uint32_t(rgba.height()), 8, AVIF_PIXEL_FORMAT_YUV444),
        avifImageDestroy);
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, avif.get());
    rgb.format = AVIF_RGB_FORMAT_RGBA;
    rgb.pixels = const_cast<uint8_t*>(rgba.constBits());
    rgb.rowBytes = uint32_t(rgba.bytesPerLine());
    if (avifImageRGBToYUV(avif.get(), &rgb) != AVIF_RESULT_OK) {
        return {};
    }
    std::unique_ptr<avifEncoder, void (*)(avifEncoder*)> encoder(avifEncoderCreate(), avifEncoderDestroy);
    encoder->speed = AVIF_SPEED_FASTEST;
    avifRWData output = AVIF_DATA_EMPTY;
    if (avifEncoderWrite(encoder.get(), avif.get(), &output) != AVIF_RESULT_OK) {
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
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    for (int y = 0; y < rgb.height(); ++y) {
        std::memcpy(plane + size_t(y) * size_t(stride), rgb.constScanLine(y), size_t(rgb.width()) * 3);
    }
    heif_encoder_set_lossy_quality(rawEncoder, 90);
    if (heif_context_encode_image(context.get(), rawImage, rawEncoder, nullptr, nullptr).code != heif_error_Ok) {
        return {};
    }
    QByteArray bytes;
    heif_writer writer{};
    writer.writer_api_version = 1;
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
    const JxlPixelFormat format{4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    if (JxlEncoderAddImageFrame(settings, &format, rgba.constBits(), size_t(rgba.sizeInBytes())) !=
        JXL_ENC_SUCCESS) {
        return {};
    }
    JxlEncoderCloseInput(encoder.get());
    QByteArray bytes(4096, Qt::Uninitialized);
    size_t written = 0;
    for (;;) {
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
        bytes.resize(bytes.size() * 2);
    }
}

QByteArray encodeAnimatedGIF(const QList<QImage>& frames, const QList<int>& delaysCs) {
    QTemporaryDir folder;
    QStringList arguments;
    for (qsizetype i = 0; i < frames.size(); ++i) {
        const QString name = folder.filePath(QStringLiteral("frame%1.png").arg(i));
        if (!frames[i].save(name, "PNG")) {
            return {};
        }
        arguments << QStringLiteral("-delay") << QString::number(delaysCs.value(i)) << name;
    }
    const QString output = folder.filePath(QStringLiteral("animation.gif"));
    arguments << output;
    QProcess convert;
    convert.start(QStringLiteral("convert"), arguments);
    if (!convert.waitForFinished(30000) || convert.exitCode() != 0) {
        return {};
    }
    QFile file(output);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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
        return encodeAnimatedGIF({image}, {0});
    }
    return encodeWithQt(image, format.toLatin1().constData());
}

QByteArray pngClaimingSize(quint32 width, quint32 height) {
    const auto chunk = [](const char* type, const QByteArray& payload) {
        QByteArray body(type, 4);
        body += payload;
        QByteArray length(4, 0);
        qToBigEndian(quint32(payload.size()), length.data());
        QByteArray crc(4, 0);
        qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))),
                     crc.data());
        return length + body + crc;
    };
    QByteArray header(13, 0);
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    header[8] = 8; // bit depth
    header[9] = 6; // RGBA
    const QByteArray idat = QByteArray::fromHex("789c030000000001");
    return QByteArray::fromHex("89504e470d0a1a0a") + chunk("IHDR", header) + chunk("IDAT", idat) +
           chunk("IEND", {});
}

} // namespace Platform::Testing
