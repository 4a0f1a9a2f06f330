#include "LibraryMessages.h"

#include <QByteArray>
#include <QList>
#include <QLoggingCategory>
#include <QString>

#include <atomic>
#include <cstdint>
#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace VisperoThumbnailer {

namespace {

Q_LOGGING_CATEGORY(libraryMessages, "VisperoThumbnailer.LibraryMessages", QtInfoMsg)

// The real standard error, read by the message handler and by the handler of a signal that
// ends the host, on any thread at any moment (one may come between the main thread's system
// calls, or park it there): it always names a descriptor open on the real standard error. The
// copy taken before the capture is published before descriptor 2 becomes the capture, and is
// never closed, as a handler may have read it an instant before descriptor 2 is restored.
std::atomic<int> realStandardError{STDERR_FILENO};

constexpr qsizetype largestCapture = 64 * 1024;

// The capture's size: a caller's file size limit holds for it too, and a capture that could
// not be made would leave the libraries' lines on the host's standard error.
off_t captureSize() {
    rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < rlim_t(largestCapture)) {
        return off_t(limit.rlim_cur);
    }
    return off_t(largestCapture);
}

// A sanitizer's reports keep going to the real standard error.
void sendSanitizerReportsTo([[maybe_unused]] int descriptor) {
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_report_fd(reinterpret_cast<void*>(std::intptr_t(descriptor)));
#endif
}

} // namespace

LibraryMessages::LibraryMessages() {
    // A file of fixed size that cannot grow: a library that writes without end fills it and
    // its further writes fail, costing neither memory nor time.
    m_capture = ::memfd_create("vispero-thumbnailer-messages", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (m_capture >= 0 && (::ftruncate(m_capture, captureSize()) != 0 ||
                           ::fcntl(m_capture, F_ADD_SEALS, F_SEAL_GROW | F_SEAL_SHRINK) != 0)) {
        ::close(m_capture);
        m_capture = -1;
    }
    const int saved = m_capture >= 0 ? ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3) : -1;
    if (saved >= 0) {
        realStandardError.store(saved);
        sendSanitizerReportsTo(saved);
    }
    if (saved < 0 || ::dup2(m_capture, STDERR_FILENO) < 0) {
        if (m_capture >= 0) {
            ::close(m_capture);
        }
        m_capture = -1;
        return;
    }
    // Standard output carries nothing of the host's: what the libraries print there (the EPUB
    // parser's notes on a book's missing parts) joins their other lines.
    std::fflush(stdout);
    ::dup2(m_capture, STDOUT_FILENO);
}

LibraryMessages::~LibraryMessages() {
    finish();
}

void LibraryMessages::finish() {
    if (m_capture < 0) {
        return;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nowhere >= 0) {
        ::dup2(nowhere, STDOUT_FILENO);
        ::close(nowhere);
    }
    ::dup2(realStandardError.load(), STDERR_FILENO);
    sendSanitizerReportsTo(STDERR_FILENO);

    QByteArray captured(largestCapture, Qt::Uninitialized);
    const ssize_t size = ::pread(m_capture, captured.data(), size_t(captured.size()), 0);
    ::close(m_capture);
    m_capture = -1;
    captured.resize(size > 0 ? qsizetype(size) : 0);
    captured.truncate(captured.indexOf('\0') >= 0 ? captured.indexOf('\0') : captured.size());
    for (const QByteArray& line : captured.split('\n')) {
        if (!line.trimmed().isEmpty()) {
            qCDebug(libraryMessages, "%s", line.constData());
        }
    }
}

int LibraryMessages::standardError() {
    return realStandardError.load();
}

bool LibraryMessages::areShown() {
    return libraryMessages().isDebugEnabled();
}

} // namespace VisperoThumbnailer
