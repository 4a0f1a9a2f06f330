#pragma once

#include <QFile>
#include <QString>

#include <sys/inotify.h>
#include <unistd.h>

namespace Platform::Testing {

/// Counts the times one file is opened or read, by anyone in the system, from the moment the
/// counter is made (Linux's inotify): a test shows with it that showing a text read no file the
/// text names.
class FileReads {
public:
    explicit FileReads(const QString& path) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (m_fd >= 0) {
            m_watching = inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN | IN_ACCESS) >= 0;
        }
    }
    ~FileReads() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    FileReads(const FileReads&) = delete;
    FileReads& operator=(const FileReads&) = delete;

    /// Whether the file is watched (it exists and the system watches files).
    bool isWatching() const { return m_watching; }

    /// The opens and reads so far.
    int count() {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t read = 0; m_fd >= 0 && (read = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (char* event = buffer; event < buffer + read;) {
                ++m_count;
                event += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(event)->len;
            }
        }
        return m_count;
    }

private:
    int m_fd;
    bool m_watching = false;
    int m_count = 0;
};

} // namespace Platform::Testing
