#pragma once

#include <QByteArray>
#include <QUrl>

#include <Platform/Files/OptionSet.h>

namespace Platform {

/// The platform's bookmark-creation options (raw values are the platform's).
struct NSURLBookmarkCreationOptions : OptionSet<NSURLBookmarkCreationOptions> {
    using OptionSet::OptionSet;
    static const NSURLBookmarkCreationOptions minimalBookmark; // 512
};
inline constexpr NSURLBookmarkCreationOptions NSURLBookmarkCreationOptions::minimalBookmark{512};

/// A bookmark of a file URL: our own encoded form, the item's path with its device and inode.
///
/// The item must exist (it is looked at without following a final symbolic link); otherwise
/// the platform's file error is thrown. Thread-safe.
QByteArray bookmarkData(const QUrl& url, NSURLBookmarkCreationOptions options = {});

/// Resolves a bookmark made by `bookmarkData`.
///
/// The data is validated first (our marker, a well-formed record, an absolute normalised
/// path); anything else fails with `NSFileReadCorruptFileError`. The item must still exist at
/// the path (else `NSFileNoSuchFileError`); when it is another item than the one bookmarked
/// (device or inode changed), `isStale` is set and the path's URL is still returned. A folder
/// gives a directory URL (trailing slash).
QUrl resolveBookmarkData(const QByteArray& data, bool* isStale = nullptr);

} // namespace Platform
