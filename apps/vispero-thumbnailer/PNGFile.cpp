#include "PNGFile.h"

#include <png.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace VisperoThumbnailer {

namespace {

// Read by a signal handler: the name of the file being written beside the destination,
// written whole before `partialFileNamed` says it may be read.
char partialFilePath[PATH_MAX];
std::atomic<bool> partialFileNamed{false};

// Names the file about to be made, for the handler (nothing, for a name too long to make).
void namePartialFile(const QByteArray& path) {
    partialFileNamed.store(false);
    if (path.size() < qsizetype(sizeof partialFilePath)) {
        std::memcpy(partialFilePath, path.constData(), std::size_t(path.size()) + 1);
        partialFileNamed.store(true);
    }
}

// The links a write follows at most, as the system's own path resolution does.
constexpr int mostLinks = 40;

// Where a write to `path` goes: a link is written through, as QSaveFile does, so the name its
// links end at gets the picture, whether a file or nothing yet (the name the last link holds);
// never a link in between. Followed one by one rather than by realpath(), which cannot tell
// where a dangling chain ends; links that loop (or go on past `mostLinks`) answer nothing,
// with errno ELOOP.
std::optional<QByteArray> writtenThrough(const QByteArray& path) {
    QByteArray current = path;
    for (int link = 0; link <= mostLinks; ++link) {
        struct stat status {};
        if (::lstat(current.constData(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return current;
        }
        if (link == mostLinks) {
            break;
        }
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t size = ::readlink(current.constData(), target.data(), std::size_t(target.size()));
        if (size <= 0 || size >= target.size()) {
            return current;
        }
        target.truncate(size);
        // A relative target names a file in the link's own folder.
        const qsizetype slash = current.lastIndexOf('/');
        current = target.startsWith('/') || slash < 0 ? target : current.left(slash + 1) + target;
    }
    errno = ELOOP;
    return std::nullopt;
}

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

// A new file beside the destination, renamed over it once whole. Unlike QSaveFile it neither
// flushes the file to the disk (a thumbnail is made again if a crash loses it; the flush cost
// more than the whole picture) nor asks the processor for random numbers to name it (slow
// where the processor is virtual): the process id and a counter make the name, and
// O_EXCL makes sure nothing that was there is reused. The name is hidden and short whatever
// the destination's: one derived from a destination name near the longest a folder takes
// would be too long.
class NewFileBeside {
public:
    explicit NewFileBeside(const QByteArray& destination) {
        const std::optional<QByteArray> target = writtenThrough(destination);
        if (!target) {
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        m_destination = *target;
        const QByteArray folder = m_destination.left(m_destination.lastIndexOf('/') + 1);
        for (int attempt = 0; attempt < 100; ++attempt) {
            m_path = folder + ".vispero-thumbnailer-" + QByteArray::number(::getpid()) + '-' +
                     QByteArray::number(attempt) + ".part";
            // Named before it is made: a signal that ends the process once it is made finds it.
            namePartialFile(m_path);
            // As a new file through QFile would be: readable and writable as the umask allows.
            m_descriptor = ::open(m_path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
            if (m_descriptor >= 0 || errno != EEXIST) {
                break;
            }
            partialFileNamed.store(false); // someone else's
        }
        m_made = m_descriptor >= 0;
        if (!m_made) {
            const int error = errno;
            partialFileNamed.store(false);
            m_error = QString::fromLocal8Bit(std::strerror(error));
        }
    }
    ~NewFileBeside() {
        if (m_descriptor >= 0) {
            ::close(m_descriptor);
        }
        if (m_made && !m_committed) {
            ::unlink(m_path.constData());
        }
        partialFileNamed.store(false);
    }
    NewFileBeside(const NewFileBeside&) = delete;
    NewFileBeside& operator=(const NewFileBeside&) = delete;

    bool isOpen() const { return m_descriptor >= 0; }
    const QString& error() const { return m_error; }

    bool write(const char* data, std::size_t length) {
        while (length > 0) {
            const ssize_t written = ::write(m_descriptor, data, length);
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written <= 0) {
                m_error = QString::fromLocal8Bit(std::strerror(written < 0 ? errno : ENOSPC));
                return false;
            }
            data += written;
            length -= std::size_t(written);
        }
        return true;
    }

    /// Closes the file and renames it over the destination; false with `error()` set otherwise.
    bool commit() {
        const int descriptor = std::exchange(m_descriptor, -1);
        if (::close(descriptor) != 0 ||
            ::rename(m_path.constData(), m_destination.constData()) != 0) {
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        m_committed = true;
        partialFileNamed.store(false);
        return true;
    }

private:
    QByteArray m_destination;
    QByteArray m_path;
    int m_descriptor = -1;
    bool m_made = false;
    bool m_committed = false;
    QString m_error;
};

void writeToFile(png_structp png, png_bytep data, png_size_t length) {
    auto* file = static_cast<NewFileBeside*>(png_get_io_ptr(png));
    if (!file->write(reinterpret_cast<const char*>(data), length)) {
        png_error(png, "write failed");
    }
}

void flushFile(png_structp) {}

// Encodes the rows; false when libpng reports an error (it jumps back here).
bool encode(const PNGWriteStruct& writer, const QImage& rgba, NewFileBeside& file) {
    png_structp png = writer.png();
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_write_fn(png, &file, writeToFile, flushFile);
    // Stored, not compressed, and rows unfiltered (filters only help compression). The file
    // is a hand-off: the file manager reads it back and writes its cache entry in its own
    // format, so the work of compressing it (a tenth of a 256-pixel cover's whole run, for a
    // file a third of the size) would be thrown away.
    png_set_compression_level(png, 0);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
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

QString writePNG(const QImage& image, const QByteArray& path) {
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    if (rgba.isNull()) {
        return QStringLiteral("Not enough memory for the picture.");
    }
    NewFileBeside file(path);
    if (!file.isOpen()) {
        return file.error();
    }
    const PNGWriteStruct writer;
    if (!writer.isValid() || !encode(writer, rgba, file)) {
        return file.error().isEmpty() ? QStringLiteral("The PNG encoder failed.") : file.error();
    }
    if (!file.commit()) {
        return file.error();
    }
    return {};
}

void removePartialPNGNow() noexcept {
    if (partialFileNamed.load()) {
        const int savedError = errno;
        ::unlink(partialFilePath);
        errno = savedError;
    }
}

} // namespace VisperoThumbnailer
