/*
 * Finds or makes the folders for extracted books and checks their owner and permission bits
 * through direct system calls. Creating comes first and checking second, so a folder that someone
 * else made in between meets the same check as a new one.
 */
#include "ExtractionFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace zEREZed::detail {

namespace {

enum class Entry { missing, ownFolder, foreignFolder, other };

// What is at `path` itself: a link is an entry of its own, never what it points to.
Entry entryAt(const QString& path, struct stat& info) {
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        // A lookup that fails for another reason, such as a denied one, counts as other, so the
        // place is not taken to be free.
        return errno == ENOENT ? Entry::missing : Entry::other;
    }
    if (!S_ISDIR(info.st_mode)) {
        return Entry::other;
    }
    return info.st_uid == ::geteuid() ? Entry::ownFolder : Entry::foreignFolder;
}

Entry entryAt(const QString& path) {
    struct stat info {};
    return entryAt(path, info);
}

bool closeToOthers(const QString& path, const struct stat& info) {
    // The mask 07777 takes in the sticky and set-id bits too: 01700 differs from 0700 and gets a
    // chmod.
    return (info.st_mode & 07777) == 0700 || ::chmod(QFile::encodeName(path).constData(), 0700) == 0;
}

} // namespace

QStringList extractionRootCandidates(const QString& temporaryFolder, const QString& cacheFolder) {
    const QString name = QStringLiteral("zEREZed");
    // For user 1000 the second name is "zEREZed-1000", which helps when another user already holds
    // the plain name in a shared temporary folder.
    return {QDir(temporaryFolder).filePath(name),
            QDir(temporaryFolder).filePath(name + u'-' + QString::number(::geteuid())),
            QDir(cacheFolder).filePath(name)};
}

bool isOwnFolder(const QString& path) { return entryAt(path) == Entry::ownFolder; }

bool isPrivateFolder(const QString& path) {
    struct stat info {};
    // 022 is the write bit of group and others: 0755 passes, 0775 is refused.
    return entryAt(path, info) == Entry::ownFolder && (info.st_mode & 022) == 0;
}

bool claimPrivateFolder(const QString& path) {
    struct stat info {};
    return entryAt(path, info) == Entry::ownFolder && (info.st_mode & 022) == 0 && closeToOthers(path, info);
}

std::optional<QString> privateExtractionRoot(const QStringList& candidates) {
    for (const QString& candidate : candidates) {
        if (entryAt(candidate) == Entry::missing) {
            // Only the parents are made here. The folder itself comes from mkdir with 0700, so it
            // is at no moment open to others.
            QDir().mkpath(QFileInfo(candidate).path());
            // Whoever makes it first owns it: what is there is checked below either way.
            ::mkdir(QFile::encodeName(candidate).constData(), 0700);
        }
        if (claimPrivateFolder(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

bool clearForOwnFolder(const QString& path) {
    switch (entryAt(path)) {
    case Entry::missing:
    case Entry::ownFolder:
        return true;
    case Entry::foreignFolder:
        return false; // not ours to remove
    case Entry::other:
        break;
    }
    // ENOENT means the entry vanished in the meantime, which leaves the place just as free.
    return ::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT;
}

bool makeOwnFolder(const QString& path) {
    if (!clearForOwnFolder(path)) {
        return false;
    }
    // EEXIST is expected when the folder is already there; the check below decides whether it will
    // do.
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    struct stat info {};
    return entryAt(path, info) == Entry::ownFolder && closeToOthers(path, info);
}

} // namespace zEREZed::detail
