#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The folders a book is extracted into when no unzip path is given. What lies there is read
// as the book, its scripts included, so nothing there may be another local user's: a folder
// another user made, or can write into, is never used, and a symbolic link in the place of
// one of these folders is never followed (each is looked at itself, without following links).
namespace zEREZed::detail {

/// The folders that may hold the extracted books, in the order they are tried: "zEREZed" in
/// `temporaryFolder`, "zEREZed-<uid>" there (the user's number), then "zEREZed" in
/// `cacheFolder`.
QStringList extractionRootCandidates(const QString& temporaryFolder, const QString& cacheFolder);

/// Whether `path` itself is a folder of this user's.
bool isOwnFolder(const QString& path);

/// Whether `path` itself is a folder of this user's that nobody else can write into. What
/// another user could have put in an extraction root is never trusted, so a root open for
/// writing to others is refused.
bool isPrivateFolder(const QString& path);

/// `isPrivateFolder(path)`, and then the folder is closed to everybody else too (0700).
bool claimPrivateFolder(const QString& path);

/// The first of `candidates` that is a private folder of this user's (`claimPrivateFolder`),
/// made (0700) when missing; absent when none is.
std::optional<QString> privateExtractionRoot(const QStringList& candidates);

/// Makes `path`, an entry of a private folder of this user's, a folder of this user's open to
/// them only: made when missing; a symbolic link or a file in its place is removed first.
/// False when that cannot be done (another user's folder is there).
bool makeOwnFolder(const QString& path);

/// Takes away a symbolic link or a file at `path`, leaving the place free or a folder of this
/// user's; false when another user's folder is there.
bool clearForOwnFolder(const QString& path);

} // namespace zEREZed::detail
