#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <cerrno>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace Platform::Testing {

/// Counts the times a FIFO is opened for reading while the counter lives, and lets every such
/// reader go on: a thread opens the writing end, which waits until a reader comes, and closes
/// it at once, so that the reader meets the end of the data instead of waiting for ever. A
/// test shows with it that code never opens a FIFO, and fails rather than hangs when it does.
/// `stop()` (or the destructor) opens the reading end itself to release the thread.
class FIFOOpens {
public:
    explicit FIFOOpens(const QString& path) : m_path(QFile::encodeName(path)), m_thread([this] { run(); }) {}
    ~FIFOOpens() { stop(); }
    FIFOOpens(const FIFOOpens&) = delete;
    FIFOOpens& operator=(const FIFOOpens&) = delete;

    /// Stops counting; the opens by others until then.
    int stop() {
        if (m_thread.joinable()) {
            m_stopping = true;
            const int own = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            m_thread.join();
            if (own >= 0) {
                ::close(own);
            }
        }
        return m_opens;
    }

private:
    void run() {
        for (;;) {
            const int writer = ::open(m_path.constData(), O_WRONLY | O_CLOEXEC);
            if (writer < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return;
            }
            const bool stopping = m_stopping;
            ::close(writer);
            if (stopping) {
                return;
            }
            ++m_opens;
        }
    }

    QByteArray m_path;
    std::atomic<bool> m_stopping = false;
    std::atomic<int> m_opens = 0;
    std::thread m_thread;
};

} // namespace Platform::Testing
