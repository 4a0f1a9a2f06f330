/*
 * Recognises JPEG XL data, reads their size and decodes their first frame through the function
 * table of `JxlLibrary`. `open` runs a decoder only as far as the basic information and keeps the
 * encoded data; `frame` starts again with a new decoder over those data and steps through its
 * events until the pixels are complete. Nothing decoded is kept between calls.
 */
#include "JxlImageSource.h"

#include "JxlLibrary.h"

namespace Platform::detail {

namespace {

const uint8_t* bytes(const QByteArray& data) {
    return reinterpret_cast<const uint8_t*>(data.constData());
}

// A decoder fed with the whole file, listening to the given events.
JxlDecoderOwner makeDecoder(const JxlLibrary& jxl, const QByteArray& data, int events) {
    // libjxl reads the input in place, so `data` must stay alive and unchanged for as long as the
    // returned decoder is used.
    JxlDecoderOwner decoder(jxl.DecoderCreate(nullptr));
    if (!decoder || jxl.DecoderSubscribeEvents(decoder.get(), events) != JXL_DEC_SUCCESS ||
        jxl.DecoderSetInput(decoder.get(), bytes(data), size_t(data.size())) != JXL_DEC_SUCCESS) {
        return nullptr;
    }
    // Tells libjxl that no more bytes will follow, so a cut file ends in a status that the callers
    // treat as failure.
    jxl.DecoderCloseInput(decoder.get());
    return decoder;
}

} // namespace

bool JxlImageSource::recognises(const QByteArray& data) {
    // The two signatures (a bare codestream, the container's first box): other data never
    // open the library.
    static const QByteArray containerStart("\0\0\0\x0cJXL ", 8);
    if (!data.startsWith("\xff\x0a") && !data.startsWith(containerStart)) {
        return false;
    }
    // A missing library makes the data unrecognised, even when the signature matches.
    const JxlLibrary* jxl = JxlLibrary::shared();
    if (jxl == nullptr) {
        return false;
    }
    const JxlSignature signature = jxl->SignatureCheck(bytes(data), size_t(data.size()));
    return signature == JXL_SIG_CODESTREAM || signature == JXL_SIG_CONTAINER;
}

std::unique_ptr<ImageSource> JxlImageSource::open(const QByteArray& data) {
    const JxlLibrary* jxl = JxlLibrary::shared();
    if (jxl == nullptr) {
        return nullptr;
    }
    const JxlDecoderOwner decoder = makeDecoder(*jxl, data, JXL_DEC_BASIC_INFO);
    // Basic information is the one event subscribed to, so any other status here means that the
    // header could not be read.
    if (!decoder || jxl->DecoderProcessInput(decoder.get()) != JXL_DEC_BASIC_INFO) {
        return nullptr;
    }
    JxlBasicInfo info;
    if (jxl->DecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS) {
        return nullptr;
    }
    std::unique_ptr<JxlImageSource> source(new JxlImageSource);
    source->m_data = data;
    // The decoder reports the size with the orientation already applied.
    source->m_size = QSize(int(std::min<uint32_t>(info.xsize, INT_MAX)), int(std::min<uint32_t>(info.ysize, INT_MAX)));
    return source;
}

std::optional<ImageFrame> JxlImageSource::frame(int index) {
    if (index != 0 || !isDecodableSize(m_size.width(), m_size.height())) {
        return std::nullopt;
    }
    // Not null here: a source is made only by `open`, which has already found the library, and
    // `shared()` keeps returning the same table.
    const JxlLibrary* jxl = JxlLibrary::shared();
    const JxlDecoderOwner decoder = makeDecoder(*jxl, m_data, JXL_DEC_BASIC_INFO | JXL_DEC_FULL_IMAGE);
    const JxlRunnerOwner runner(
        jxl->ThreadParallelRunnerCreate(nullptr, jxl->ThreadParallelRunnerDefaultNumWorkerThreads()));
    if (!decoder || !runner ||
        jxl->DecoderSetParallelRunner(decoder.get(), jxl->ThreadParallelRunner, runner.get()) != JXL_DEC_SUCCESS) {
        return std::nullopt;
    }
    // Four 8-bit channels with no row alignment, which matches the rows of Format_RGBA8888: a 100
    // × 50 image takes 100 × 4 × 50 = 20000 bytes on both sides.
    const JxlPixelFormat pixelFormat{4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    QImage image;
    // Each turn runs the decoder to its next event; a `break` below leaves the switch only, and
    // the loop ends by returning.
    for (;;) {
        switch (jxl->DecoderProcessInput(decoder.get())) {
        case JXL_DEC_BASIC_INFO: {
            JxlBasicInfo info;
            // The output image is allocated from `m_size`, so the header read now must agree with
            // the one `open` read.
            if (jxl->DecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS ||
                QSize(int(info.xsize), int(info.ysize)) != m_size) {
                return std::nullopt;
            }
            break;
        }
        case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
            size_t needed = 0;
            image = QImage(m_size, QImage::Format_RGBA8888);
            // libjxl writes straight into the image's memory, so its own count of the bytes needed
            // must equal the image's before the buffer is handed over.
            if (image.isNull() ||
                jxl->DecoderImageOutBufferSize(decoder.get(), &pixelFormat, &needed) != JXL_DEC_SUCCESS ||
                needed != size_t(image.sizeInBytes()) ||
                jxl->DecoderSetImageOutBuffer(decoder.get(), &pixelFormat, image.bits(), needed) != JXL_DEC_SUCCESS) {
                return std::nullopt;
            }
            break;
        }
        case JXL_DEC_FULL_IMAGE:
            // The first frame is the image; later frames of an animation are not read.
            return ImageFrame{image, 0};
        default:
            // Errors, truncated input (needs more input after the input was closed), success
            // without an image.
            return std::nullopt;
        }
    }
}

} // namespace Platform::detail
