#include "ErrorLine.h"

#include "EndingSignals.h"
#include "LibraryMessages.h"

#include <atomic>
#include <cerrno>

#include <unistd.h>

namespace VisperoThumbnailer::ErrorLine {

namespace {

std::atomic<bool> lineWritten{false};

// The length of the valid UTF-8 sequence at `bytes` (its code point in `codePoint`), or 0
// when the first byte does not start one: overlong forms, surrogates and code points past
// U+10FFFF are not valid.
qsizetype utf8Sequence(const unsigned char* bytes, qsizetype remaining, char32_t* codePoint) {
    const unsigned char first = bytes[0];
    if (first < 0x80) {
        *codePoint = first;
        return 1;
    }
    qsizetype length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xbf;
    if (first >= 0xc2 && first <= 0xdf) {
        length = 2;
    } else if (first >= 0xe0 && first <= 0xef) {
        length = 3;
        low = first == 0xe0 ? 0xa0 : 0x80;
        high = first == 0xed ? 0x9f : 0xbf;
    } else if (first >= 0xf0 && first <= 0xf4) {
        length = 4;
        low = first == 0xf0 ? 0x90 : 0x80;
        high = first == 0xf4 ? 0x8f : 0xbf;
    } else {
        return 0;
    }
    if (remaining < length || bytes[1] < low || bytes[1] > high) {
        return 0;
    }
    char32_t value = first & (0xff >> (length + 1));
    for (qsizetype i = 1; i < length; ++i) {
        if (i > 1 && (bytes[i] & 0xc0) != 0x80) {
            return 0;
        }
        value = (value << 6) | (bytes[i] & 0x3f);
    }
    *codePoint = value;
    return length;
}

void appendByteEscape(QByteArray& out, unsigned char byte) {
    static constexpr char digits[] = "0123456789abcdef";
    out += "\\x";
    out += digits[byte >> 4];
    out += digits[byte & 0x0f];
}

void writeWhole(const char* data, std::size_t size) noexcept {
    const int descriptor = LibraryMessages::standardError();
    while (size > 0) {
        const ssize_t written = ::write(descriptor, data, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return; // a standard error that takes nothing (closed, full) loses the line
        }
        data += written;
        size -= std::size_t(written);
    }
}

} // namespace

QByteArray printable(QByteArrayView text) {
    QByteArray out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (qsizetype i = 0; i < text.size();) {
        char32_t codePoint = 0;
        const qsizetype length = utf8Sequence(bytes + i, text.size() - i, &codePoint);
        if (length == 0) {
            appendByteEscape(out, bytes[i]);
            ++i;
            continue;
        }
        if (codePoint == '\\') {
            out += "\\\\";
        } else if (codePoint == '\n') {
            out += "\\n";
        } else if (codePoint == '\r') {
            out += "\\r";
        } else if (codePoint == '\t') {
            out += "\\t";
        } else if (codePoint < 0x20 || (codePoint >= 0x7f && codePoint < 0xa0)) {
            for (qsizetype j = 0; j < length; ++j) {
                appendByteEscape(out, bytes[i + j]);
            }
        } else {
            out.append(text.data() + i, length);
        }
        i += length;
    }
    return out;
}

QByteArray format(QByteArrayView text) {
    return "vispero-thumbnailer: " + printable(text) + '\n';
}

void write(const QByteArray& line) {
    // A signal that ends the host on this thread between the claim and the write would
    // leave no line at all: held off until the line is out.
    const EndingSignalsHeldOff heldOff;
    if (!lineWritten.exchange(true)) {
        writeWhole(line.constData(), std::size_t(line.size()));
    }
}

void writeFromSignalHandler(const char* line, std::size_t size) noexcept {
    if (!lineWritten.exchange(true)) {
        writeWhole(line, size);
    }
}

} // namespace VisperoThumbnailer::ErrorLine
