#include "PNGFile.h"

#include <QSaveFile>

#include <png.h>

#include <csetjmp>

namespace VisperoThumbnailer {

namespace {

// libpng's write structures, released together.
class PNGWriteStruct {
public:
    PNGWriteStruct() : m_png(png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr)) {
        if (m_png != nullptr) {
            m_info = png_create_info_struct(m_png);
        }
    }
    ~PNGWriteStruct() { png_destroy_write_struct(&m_png, m_info != nullptr ? &m_info : nullptr); }
    PNGWriteStruct(const PNGWriteStruct&) = delete;
    PNGWriteStruct& operator=(const PNGWriteStruct&) = delete;

    bool isValid() const { return m_png != nullptr && m_info != nullptr; }
    png_structp png() const { return m_png; }
    png_infop info() const { return m_info; }

private:
    png_structp m_png;
    png_infop m_info = nullptr;
};

void writeToFile(png_structp png, png_bytep data, png_size_t length) {
    auto* file = static_cast<QSaveFile*>(png_get_io_ptr(png));
    if (file->write(reinterpret_cast<const char*>(data), qint64(length)) != qint64(length)) {
        png_error(png, "write failed");
    }
}

void flushFile(png_structp) {}

// Encodes the rows; false when libpng reports an error (it jumps back here).
bool encode(const PNGWriteStruct& writer, const QImage& rgba, QSaveFile& file) {
    png_structp png = writer.png();
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_write_fn(png, &file, writeToFile, flushFile);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, writer.info(), png_uint_32(rgba.width()), png_uint_32(rgba.height()), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, writer.info());
    for (int y = 0; y < rgba.height(); ++y) {
        png_write_row(png, rgba.constScanLine(y));
    }
    png_write_end(png, nullptr);
    return true;
}

} // namespace

QString writePNG(const QImage& image, const QString& path) {
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    if (rgba.isNull()) {
        return QStringLiteral("Not enough memory for the picture.");
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    const PNGWriteStruct writer;
    if (!writer.isValid() || !encode(writer, rgba, file)) {
        const QString error = file.error() != QFileDevice::NoError ? file.errorString()
                                                                    : QStringLiteral("The PNG encoder failed.");
        file.cancelWriting();
        return error;
    }
    if (!file.commit()) {
        return file.errorString();
    }
    return {};
}

} // namespace VisperoThumbnailer
