/*
 * Works on paths purely as text, without touching the disk. bookRelativePath is the central rule:
 * it reduces a path to its plain parts or refuses it. archiveNames decodes percent escapes before
 * applying it, and resolveInBook joins a folder on first.
 */
#include "BookPath.h"

#include <QStringDecoder>
#include <QStringList>

namespace zEREZed::detail {

QString joinPath(const QString& a, const QString& b) {
    // The other path is returned untouched here, so a leading "/" in it survives.
    if (a.isEmpty()) {
        return b;
    }
    if (b.isEmpty()) {
        return a;
    }
    QString left = a;
    // Stopping at one character keeps the root "/" from becoming an empty, relative path. It
    // already ends in the separator, hence its own case below.
    while (left.size() > 1 && left.endsWith(u'/')) {
        left.chop(1);
    }
    qsizetype start = 0;
    while (start < b.size() && b.at(start) == u'/') {
        ++start;
    }
    if (left == QStringLiteral("/")) {
        return left + b.mid(start);
    }
    return left + u'/' + b.mid(start);
}

QString folderOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash);
}

std::optional<QString> removingPercentEncoding(const QString& text) {
    if (!text.contains(u'%')) {
        return text;
    }
    // Escapes stand for bytes, not characters: "%C3%A9" is two bytes that make one "é", so the
    // bytes are collected first and decoded as UTF-8 together.
    const QByteArray utf8 = text.toUtf8();
    QByteArray bytes;
    bytes.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        if (utf8[i] != '%') {
            bytes.append(utf8[i]);
            continue;
        }
        if (i + 2 >= utf8.size() || !isxdigit(uchar(utf8[i + 1])) || !isxdigit(uchar(utf8[i + 2]))) {
            return std::nullopt;
        }
        bytes.append(char(QByteArray(utf8.constData() + i + 1, 2).toInt(nullptr, 16)));
        // Skips the two digits; the loop's own step passes the "%".
        i += 2;
    }
    // Stateless makes a sequence cut off at the end count as an error instead of being kept for a
    // next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return decoded;
}

// A URL scheme first: an ASCII letter, then letters, digits, "+", "." or "-", up to a ":".
// Checked by hand: it runs for every item of a manifest, where a pattern match cost more than
// the rest of the path's handling.
bool hasScheme(const QString& path) {
    // Only ASCII letters count. A "/" before any ":" ends the scan, so "a/b:c" has no scheme,
    // while "ch1:2.xhtml" has one.
    const auto isLetter = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    if (path.isEmpty() || !isLetter(path.front().unicode())) {
        return false;
    }
    for (qsizetype i = 1; i < path.size(); ++i) {
        const char16_t c = path.at(i).unicode();
        if (c == u':') {
            return true;
        }
        if (!isLetter(c) && !(c >= u'0' && c <= u'9') && c != u'+' && c != u'.' && c != u'-') {
            return false;
        }
    }
    return false;
}

std::optional<QString> bookRelativePath(const QString& path) {
    if (path.isEmpty() || path.startsWith(u'/') || hasScheme(path) || path.contains(QChar(0))) {
        return std::nullopt;
    }
    // "a/./b/../c" keeps a, then a and b, drops b and ends as "a/c". "a/../../b" is refused at the
    // second "..", when nothing is left to drop.
    QStringList kept;
    for (const QString& part : path.split(u'/')) {
        if (part.isEmpty() || part == QStringLiteral(".")) {
            continue;
        }
        if (part == QStringLiteral("..")) {
            if (kept.isEmpty()) {
                return std::nullopt;
            }
            kept.removeLast();
            continue;
        }
        kept.append(part);
    }
    // A path such as "a/.." comes down to the root itself, which names no file.
    if (kept.isEmpty()) {
        return std::nullopt;
    }
    return kept.join(u'/');
}

QStringList archiveNames(const QString& relativeHref) {
    QStringList names;
    // Decoding comes first so that an escaped ".." is seen as one. "text/a%20b.xhtml" gives
    // "text/a b.xhtml", then the name as written.
    const auto decoded = removingPercentEncoding(relativeHref);
    if (const auto inBook = decoded ? bookRelativePath(*decoded) : std::nullopt) {
        names.append(*inBook);
    }
    if (!names.contains(relativeHref)) {
        names.append(relativeHref);
    }
    return names;
}

std::optional<QString> resolveInBook(const QString& folder, const QString& relative) {
    // Checked before joining, which would hide both: "/x" joined to "text" becomes "text/x". A
    // ".." may leave the folder but not the book: "../img/a.png" from "text" gives "img/a.png".
    if (relative.startsWith(u'/') || hasScheme(relative)) {
        return std::nullopt;
    }
    return bookRelativePath(joinPath(folder, relative));
}

} // namespace zEREZed::detail
