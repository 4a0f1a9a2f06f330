#include "PrivateTemporaryFolder.h"

#include "EndingSignals.h"

#include <QByteArray>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace VisperoThumbnailer {

namespace {

// Read by a signal handler: written whole before `folderMade` says it may be read.
char folderPath[PATH_MAX];
std::atomic<bool> folderMade{false};

// Folders nested deeper than this are left (an archive's pages lie a few levels down at most).
constexpr int deepestFolder = 16;
// Passes over a folder: another thread may still be adding to it while it is emptied.
constexpr int passes = 8;

// Removes what the folder open as `folder` holds: files and links as they are, folders with
// what they hold. Reading a folder's entries through the system call, as opendir() would
// but without its memory: no call here takes a lock or allocates, so a signal handler may
// run it whatever the interrupted thread was doing. Answers whether the folder is empty.
bool removeContents(int folder, int depth) {
    for (int pass = 0; pass < passes; ++pass) {
        if (::lseek(folder, 0, SEEK_SET) != 0) {
            return false;
        }
        bool sawEntry = false;
        alignas(dirent64) char buffer[2048];
        for (;;) {
            const ssize_t size = ::getdents64(folder, buffer, sizeof buffer);
            if (size <= 0) {
                break;
            }
            for (ssize_t offset = 0; offset < size;) {
                const auto* entry = reinterpret_cast<const dirent64*>(buffer + offset);
                offset += entry->d_reclen;
                const char* name = entry->d_name;
                if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
                    continue;
                }
                sawEntry = true;
                if (::unlinkat(folder, name, 0) == 0 || errno == ENOENT) {
                    continue;
                }
                if (depth >= deepestFolder) {
                    continue;
                }
                const int child = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (child >= 0) {
                    removeContents(child, depth + 1);
                    ::close(child);
                }
                ::unlinkat(folder, name, AT_REMOVEDIR);
            }
        }
        if (!sawEntry) {
            return true;
        }
    }
    return false;
}

// Where the folder goes: TMPDIR when it names a folder the user can make files in, by a path
// the request's work can name too (absolute, and text that Qt reads back to the same bytes),
// else /tmp. Qt would take a TMPDIR that is missing for the root folder.
QByteArray temporaryFolderParent() {
    const char* variable = std::getenv("TMPDIR");
    const QByteArray named = variable != nullptr ? QByteArray(variable) : QByteArray();
    struct stat status {};
    if (named.startsWith('/') && QFile::encodeName(QFile::decodeName(named)) == named &&
        ::stat(named.constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
        ::access(named.constData(), W_OK | X_OK) == 0) {
        return named.endsWith('/') ? named.chopped(1) : named;
    }
    return "/tmp";
}

} // namespace

PrivateTemporaryFolder::PrivateTemporaryFolder() {
    const QByteArray pattern = temporaryFolderParent() + "/vispero-thumbnailer-XXXXXX";
    if (pattern.size() >= qsizetype(sizeof folderPath)) {
        return;
    }
    // A signal that ended the host between the folder's making and the handler's knowing of
    // it would leave it behind.
    const EndingSignalsHeldOff heldOff;
    std::memcpy(folderPath, pattern.constData(), size_t(pattern.size()) + 1);
    if (::mkdtemp(folderPath) == nullptr) {
        return;
    }
    folderMade.store(true);
    qputenv("TMPDIR", QByteArray(folderPath));
}

PrivateTemporaryFolder::~PrivateTemporaryFolder() {
    removeNow();
}

QString PrivateTemporaryFolder::linkTo(const QByteArray& target, const QString& name) const {
    if (!folderMade.load()) {
        return {};
    }
    // A folder of its own, so that no name the request's work makes meets the link's.
    const QByteArray folder = QByteArray(folderPath) + "/links";
    const QByteArray link = folder + '/' + QFile::encodeName(name);
    const QString linkName = QFile::decodeName(link);
    if (QFile::encodeName(linkName) != link || (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST) ||
        ::symlink(target.constData(), link.constData()) != 0) {
        return {};
    }
    return linkName;
}

void PrivateTemporaryFolder::removeNow() noexcept {
    if (!folderMade.load()) {
        return;
    }
    const int saved = errno;
    for (int attempt = 0; attempt < passes; ++attempt) {
        const int folder = ::open(folderPath, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder < 0) {
            break;
        }
        removeContents(folder, 0);
        ::close(folder);
        if (::rmdir(folderPath) == 0 || errno == ENOENT) {
            break;
        }
    }
    errno = saved;
}

} // namespace VisperoThumbnailer
