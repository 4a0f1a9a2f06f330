/*
 * Coordinates access to files between threads and processes with advisory flock locks, which bind
 * only those who also take them. Each coordinate call turns its URLs into Requests, and a LockSet
 * opens, merges, sorts and locks them before the accessor runs; its destructor lets go afterwards,
 * also when the accessor throws. Locks belong to the file's device and inode rather than its path.
 * A per-thread list of held identities lets an accessor coordinate the same item again without
 * waiting for itself. The provider in use lives in one shared slot, reached by fileCoordinator and
 * setFileCoordinator.
 */
#include <Platform/Files/FileCoordinator.h>
#include <Platform/Files/FileErrors.h>
#include <Platform/Files/UniqueFd.h>

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace Platform {

namespace {

// Names a file independently of its path, so two routes to it through links compare equal. The
// ordering has no meaning beyond being the same for everyone, which LockSet needs to choose its
// locking order.
struct Identity {
    dev_t device;
    ino_t inode;
    friend bool operator==(const Identity&, const Identity&) = default;
    friend bool operator<(const Identity& a, const Identity& b)
    {
        return a.device != b.device ? a.device < b.device : a.inode < b.inode;
    }
};

struct HeldEntry {
    Identity identity;
    bool exclusive;
};

// Locks this thread holds now: a nested access to the same item must not lock it again,
// since a second open file description would wait for our own lock.
thread_local std::vector<HeldEntry> heldByThisThread;

bool heldSufficiently(const Identity& identity)
{
    // A shared lock held by this thread also covers a nested exclusive request: upgrading
    // would wait for ourselves.
    return std::any_of(heldByThisThread.begin(), heldByThisThread.end(),
                       [&](const HeldEntry& held) { return held.identity == identity; });
}

struct Request {
    QString path;
    bool exclusive;
    // Set for writes, whose target may not exist yet; the parent folder then stands in as the
    // thing to lock.
    bool lockParentWhenMissing;
};

struct Candidate {
    UniqueFd fd;
    Identity identity;
    bool exclusive;
};

// Starting the search at -2 steps over a trailing slash: "/a/b/" gives "/a", as "/a/b" does, and
// "/a" gives "/".
QString parentOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/', path.size() > 1 && path.endsWith(u'/') ? -2 : -1);
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

std::optional<Candidate> openForLocking(const Request& request)
{
    const QByteArray native = QFile::encodeName(request.path);
    // The descriptor serves only for locking, so reading rights are enough even for an exclusive
    // request. O_NONBLOCK keeps the open from hanging on a FIFO without a writer; it does not make
    // the later flock give up early.
    int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0 && (errno == ENOENT || errno == ENOTDIR) && request.lockParentWhenMissing) {
        const QByteArray parent = QFile::encodeName(parentOf(request.path));
        fd = ::open(parent.constData(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
    }
    if (fd < 0)
        return std::nullopt; // Not lockable: the accessor meets the access failure itself.
    // From here the descriptor is closed on every way out, including a failed fstat.
    UniqueFd owned(fd);
    struct stat info {};
    if (::fstat(owned.get(), &info) != 0)
        return std::nullopt;
    return Candidate{std::move(owned), Identity{info.st_dev, info.st_ino}, request.exclusive};
}

/// The locks of one coordinated call; released, and unregistered, when it goes away.
class LockSet {
public:
    explicit LockSet(const std::vector<Request>& requests)
    {
        std::vector<Candidate> candidates;
        for (const Request& request : requests) {
            if (request.path.isEmpty())
                continue;
            auto candidate = openForLocking(request);
            if (!candidate || heldSufficiently(candidate->identity))
                continue;
            // Two requests for one file must share a lock, because a second descriptor would wait
            // for the first. Reading and writing the same item thus becomes one candidate, with
            // exclusive = false || true. The same happens when two missing targets share a parent
            // folder.
            auto same = std::find_if(candidates.begin(), candidates.end(),
                                     [&](const Candidate& c) { return c.identity == candidate->identity; });
            if (same != candidates.end())
                same->exclusive = same->exclusive || candidate->exclusive;
            else
                candidates.push_back(std::move(*candidate));
        }
        // Every call locks in ascending identity order. Without it, one call holding A and waiting
        // for B could meet another holding B and waiting for A, and neither would go on.
        std::sort(candidates.begin(), candidates.end(),
                  [](const Candidate& a, const Candidate& b) { return a.identity < b.identity; });
        for (Candidate& candidate : candidates) {
            int result;
            do {
                // Waits without a time limit until the lock is granted; a signal merely restarts
                // the wait.
                result = ::flock(candidate.fd.get(), candidate.exclusive ? LOCK_EX : LOCK_SH);
            } while (result != 0 && errno == EINTR);
            if (result != 0) {
                const int error = errno;
                // A constructor that throws gets no destructor call, so the locks already taken
                // must be unregistered here. The error is saved first because closing descriptors
                // may change errno.
                release();
                // Built only for its underlying POSIX error; the outer code is replaced by
                // NSFileLockingError. The path reported is that of the first request, whichever
                // lock failed.
                const NSError cause = fileError(error, FileAccess::reading, requests.front().path);
                throw NSErrorException(NSError(NSCocoaErrorDomain, NSFileLockingError,
                                               {{NSFilePathErrorKey, requests.front().path},
                                                {NSUnderlyingErrorKey, cause.userInfo().value(NSUnderlyingErrorKey)}}));
            }
            // Registered only once the lock is really held, so that release finds one entry for
            // each element of m_locks.
            heldByThisThread.push_back({candidate.identity, candidate.exclusive});
            m_locks.push_back(std::move(candidate));
        }
    }
    ~LockSet() { release(); }
    LockSet(const LockSet&) = delete;
    LockSet& operator=(const LockSet&) = delete;

private:
    void release()
    {
        for (auto lock = m_locks.rbegin(); lock != m_locks.rend(); ++lock) {
            auto entry = std::find_if(heldByThisThread.rbegin(), heldByThisThread.rend(),
                                      [&](const HeldEntry& held) { return held.identity == lock->identity; });
            // erase needs a forward iterator, and base() points one element past the reverse one;
            // advancing first makes it name the entry that was found.
            if (entry != heldByThisThread.rend())
                heldByThisThread.erase(std::next(entry).base());
        }
        m_locks.clear(); // Closing each descriptor drops its lock.
    }

    std::vector<Candidate> m_locks;
};

QString localPath(const QUrl& url)
{
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

bool writeIsExclusive(NSFileCoordinatorWritingOptions options)
{
    // Metadata-only changes leave the content alone, so readers may go on.
    return options != NSFileCoordinatorWritingOptions::contentIndependentMetadataOnly;
}

} // namespace

void FlockFileCoordinator::coordinateReading(const QUrl& url, NSFileCoordinatorReadingOptions,
                                             const Accessor& accessor)
{
    // An empty path, as a non-local URL gives, is skipped by LockSet, and the accessor then runs
    // without a lock.
    LockSet locks({{localPath(url), false, false}});
    accessor();
}

void FlockFileCoordinator::coordinateWriting(const QUrl& url, NSFileCoordinatorWritingOptions options,
                                             const Accessor& accessor)
{
    LockSet locks({{localPath(url), writeIsExclusive(options), true}});
    accessor();
}

void FlockFileCoordinator::coordinateReadingWriting(const QUrl& readURL, NSFileCoordinatorReadingOptions,
                                                    const QUrl& writeURL, NSFileCoordinatorWritingOptions writeOptions,
                                                    const Accessor& accessor)
{
    LockSet locks({{localPath(readURL), false, false}, {localPath(writeURL), writeIsExclusive(writeOptions), true}});
    accessor();
}

namespace {

ProviderSlot<FileCoordinator, FlockFileCoordinator>& slot()
{
    static ProviderSlot<FileCoordinator, FlockFileCoordinator> instance;
    return instance;
}

} // namespace

std::shared_ptr<FileCoordinator> fileCoordinator()
{
    return slot().get();
}

std::shared_ptr<FileCoordinator> setFileCoordinator(std::shared_ptr<FileCoordinator> provider)
{
    return slot().set(std::move(provider));
}

} // namespace Platform
