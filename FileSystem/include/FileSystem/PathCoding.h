#pragma once

#include <FileSystem/Path.h>

#include <Fundrel/CodingError.h>

#include <QJsonObject>
#include <QJsonValue>

// The encoded form of a Path: a keyed container of exactly "kind", "urlBookmark" and
// "securityScopeURLBookmark" (bookmarks as base64 text, the JSON coder's data form). The
// absolute and relative paths and the location are not stored; decoding computes them anew.
// A kind is a container with one key, "file" or "folder", holding an empty container.
// Synchronous, on the caller's thread.
namespace CoreFileSystem {

/// The Path's encoded form. A missing item is created for the length of the call (a file
/// with its parent folder), since only existing items can be bookmarked, and removed again
/// afterwards; the parent folder stays. Throws the creation's or the bookmark's error.
QJsonObject encode(const Path& path);

/// The Path of an encoded form, its location classified anew. Throws `Fundrel::DecodingError`
/// for a missing key, a value of the wrong type or a kind without exactly one of "file" and
/// "folder" ("Invalid number of keys found, expected one."), and the platform's error for a
/// bookmark that does not resolve (corrupt data, or an item that is gone).
Path decodePath(const QJsonValue& value, const Fundrel::CodingPath& codingPath = {});

QJsonObject encode(Path::Kind kind);
Path::Kind decodePathKind(const QJsonValue& value, const Fundrel::CodingPath& codingPath = {});

} // namespace CoreFileSystem
