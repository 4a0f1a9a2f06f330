/*
 * Keeps highlights on disk as JSON, with one file for each pair of identifier and book id, in a
 * single folder. Saving and removing follow the same path: take the book's lock file, read the
 * file afresh, change the raw record array and replace the file whole. Reading takes no lock,
 * because a write swaps in a finished file and a reader meets either the old content or the new. A
 * file that fails its checks yields no highlights, and a save moves it aside instead of writing
 * over it.
 */
#include <zEREZed/HighlightStore.h>

#include <Platform/UserDefaults.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QLoggingCategory>
#include <QSaveFile>

#include <algorithm>

Q_LOGGING_CATEGORY(highlightStoreLog, "zEREZed.Highlights")

namespace zEREZed {

namespace {

// A highlights file is a person's notes, never large; anything far larger is no such file.
constexpr qint64 largestFile = 64 * 1024 * 1024;

// An absent identifier becomes JSON null, which readKeptBook turns back into nullopt. An empty
// string stays a string, so the two remain distinct.
QJsonValue identifierValue(const std::optional<QString>& identifier) {
    return identifier ? QJsonValue(*identifier) : QJsonValue(QJsonValue::Null);
}

// The date is stored in UTC and highlightOf converts it to local time, so a change of time zone
// does not move the instant. The offsets pass through double, which is exact for whole numbers up
// to 2^53. The book id is left out because the file's root holds it once for its records.
QJsonObject recordOf(const Highlight& highlight) {
    QJsonObject record{
        {QStringLiteral("id"), highlight.highlightId},
        {QStringLiteral("content"), highlight.content},
        {QStringLiteral("contentPre"), highlight.contentPre},
        {QStringLiteral("contentPost"), highlight.contentPost},
        {QStringLiteral("date"), highlight.date.toUTC().toString(Qt::ISODateWithMs)},
        {QStringLiteral("page"), highlight.page},
        {QStringLiteral("type"), highlight.type},
        {QStringLiteral("startOffset"), double(highlight.startOffset)},
        {QStringLiteral("endOffset"), double(highlight.endOffset)},
    };
    // The key is left out when there is no note, so a missing note and an empty one read back
    // differently.
    if (highlight.noteForHighlight) {
        record.insert(QStringLiteral("note"), *highlight.noteForHighlight);
    }
    return record;
}

// The highlight a record holds; none for a record that is not one (it is kept as it is).
std::shared_ptr<Highlight> highlightOf(const QJsonObject& record, const QString& bookId) {
    const QJsonValue id = record.value(QStringLiteral("id"));
    const QJsonValue content = record.value(QStringLiteral("content"));
    // Only a non-empty id and a string content are required. The rest falls back: page and type to
    // 0, offsets to -1, the surrounding texts to empty.
    if (!id.isString() || id.toString().isEmpty() || !content.isString()) {
        return nullptr;
    }
    const QJsonValue note = record.value(QStringLiteral("note"));
    return std::make_shared<Highlight>(
        bookId, content.toString(), record.value(QStringLiteral("contentPost")).toString(),
        record.value(QStringLiteral("contentPre")).toString(),
        QDateTime::fromString(record.value(QStringLiteral("date")).toString(), Qt::ISODateWithMs).toLocalTime(),
        id.toString(), record.value(QStringLiteral("page")).toInt(), record.value(QStringLiteral("type")).toInt(),
        qint64(record.value(QStringLiteral("startOffset")).toDouble(-1)),
        qint64(record.value(QStringLiteral("endOffset")).toDouble(-1)),
        note.isString() ? std::optional<QString>(note.toString()) : std::nullopt);
}

// What one book's file holds.
struct KeptBook {
    // The flags tell three states apart: no file, a file that was refused (exists without
    // readable), and a file whose contents fill the fields below.
    bool exists = false;
    bool readable = false;
    std::optional<QString> identifier;
    QString bookId;
    QJsonArray records;
};

KeptBook readKeptBook(const QString& path) {
    KeptBook book;
    QFile file(path);
    if (!file.exists()) {
        return book;
    }
    book.exists = true;
    QString problem;
    // Tested before the read, since readAll would bring the whole file into memory.
    if (file.size() > largestFile) {
        problem = QStringLiteral("it is too large");
    } else if (!file.open(QIODevice::ReadOnly)) {
        problem = file.errorString();
    } else {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        const QJsonObject root = document.object();
        const QJsonValue identifier = root.value(QStringLiteral("identifier"));
        // A failed parse gives an empty object, so the values above can be taken before this test.
        // A missing identifier key is undefined rather than null, so such a file is refused: the
        // key must be there even for a book without an identifier.
        if (error.error != QJsonParseError::NoError) {
            problem = error.errorString();
        } else if (!document.isObject() || !root.value(QStringLiteral("bookId")).isString() ||
                   !root.value(QStringLiteral("highlights")).isArray() ||
                   !(identifier.isString() || identifier.isNull())) {
            problem = QStringLiteral("it is no highlights file");
        } else {
            book.readable = true;
            book.identifier = identifier.isString() ? std::optional<QString>(identifier.toString()) : std::nullopt;
            book.bookId = root.value(QStringLiteral("bookId")).toString();
            book.records = root.value(QStringLiteral("highlights")).toArray();
            return book;
        }
    }
    qCWarning(highlightStoreLog, "Could not read the highlights in %s (%s): none are shown from it",
              qPrintable(path), qPrintable(problem));
    return book;
}

QList<std::shared_ptr<Highlight>> highlightsKeptIn(const KeptBook& book) {
    QList<std::shared_ptr<Highlight>> result;
    // Records that highlightOf refuses are skipped in this list only. Saving and removing work on
    // the raw array, so changing another highlight does not drop them.
    for (const QJsonValue& value : book.records) {
        if (auto highlight = highlightOf(value.toObject(), book.bookId)) {
            result << std::move(highlight);
        }
    }
    // Orders by page, then by start offset: (page 2, offset 5), (1, 90), (1, 10) becomes (1, 10),
    // (1, 90), (2, 5). Records equal in both keep their order in the file.
    std::stable_sort(result.begin(), result.end(), [](const auto& a, const auto& b) {
        return a->page != b->page ? a->page < b->page : a->startOffset < b->startOffset;
    });
    return result;
}

// Moves an unreadable file out of the way of the next write, keeping what it holds.
bool moveUnreadableAside(const QString& path) {
    // The stamp counts whole seconds, so a name already taken gets "-2", then "-3". The new name
    // does not end in ".json", which keeps the file out of the listing in all().
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss"));
    QString aside = path + QStringLiteral(".unreadable-") + stamp;
    for (int n = 2; QFileInfo::exists(aside); ++n) {
        aside = path + QStringLiteral(".unreadable-") + stamp + QLatin1Char('-') + QString::number(n);
    }
    if (!QFile::rename(path, aside)) {
        qCWarning(highlightStoreLog, "Could not move the unreadable %s aside: its book's highlights are not changed",
                  qPrintable(path));
        return false;
    }
    qCWarning(highlightStoreLog, "Moved the unreadable %s aside to %s", qPrintable(path), qPrintable(aside));
    return true;
}

// Notes are the person's own: the folder is theirs alone.
bool makePrivateFolder(const QString& folder) {
    return QDir().mkpath(folder) &&
           QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Two readers with the same book open (two windows, two processes) change its file one at a
// time: each change reads the file again while it holds the book's lock file, so neither
// writes over a highlight the other has just kept. A lock left by a process that died is
// taken over.
bool lockBook(QLockFile& lock) {
    if (lock.lock()) {
        return true;
    }
    qCWarning(highlightStoreLog, "Could not lock %s", qPrintable(lock.fileName()));
    return false;
}

std::optional<QString> writeKeptBook(const QString& path, const std::optional<QString>& identifier,
                                     const QString& bookId, const QJsonArray& records) {
    const QJsonObject root{
        {QStringLiteral("identifier"), identifierValue(identifier)},
        {QStringLiteral("bookId"), bookId},
        {QStringLiteral("highlights"), records},
    };
    QSaveFile file(path);
    // QSaveFile writes to a temporary file that commit renames over the path, so a failure in any
    // of the three steps leaves the previous file in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(root).toJson()) < 0 || !file.commit()) {
        const QString error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        qCWarning(highlightStoreLog, "%s", qPrintable(error));
        return error;
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return std::nullopt;
}

// Returns the first match or -1. It compares raw ids, so the index fits the array that save and
// remove then change.
qsizetype indexOfHighlight(const QJsonArray& records, const QString& highlightId) {
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (records.at(i).toObject().value(QStringLiteral("id")).toString() == highlightId) {
            return i;
        }
    }
    return -1;
}

} // namespace

HighlightStore::HighlightStore(QString folder) : m_folder(std::move(folder)) {}

HighlightStore HighlightStore::standard() {
    const QFileInfo preferences(Platform::UserDefaults::standard().storageFile());
    return HighlightStore(preferences.absolutePath() + QStringLiteral("/Highlights"));
}

QString HighlightStore::fileFor(const std::optional<QString>& identifier, const QString& bookId) const {
    // A book's name is outside input (any text a file may be called): the file is named by
    // its digest, and the file itself says which book and identity it holds.
    QCryptographicHash digest(QCryptographicHash::Sha256);
    // The leading 1 or 0 keeps an empty identifier apart from an absent one, and the zero byte
    // marks where the identifier ends: "ab" with book "c" must not hash like "a" with book "bc".
    // Changing this input, or the cut to 32 hex digits, would rename the files, and highlights()
    // would no longer find those already saved.
    digest.addData(identifier ? QByteArray("1") + identifier->toUtf8() : QByteArray("0"));
    digest.addData(QByteArray(1, '\0'));
    digest.addData(bookId.toUtf8());
    return m_folder + QLatin1Char('/') + QString::fromLatin1(digest.result().toHex().left(32)) +
           QStringLiteral(".json");
}

QList<std::shared_ptr<Highlight>> HighlightStore::highlights(const std::optional<QString>& identifier,
                                                             const QString& bookId) const {
    const KeptBook book = readKeptBook(fileFor(identifier, bookId));
    // The file name is only a digest, so the identity written inside must match too. A file copied
    // in under this name from another book yields nothing.
    if (!book.readable || book.identifier != identifier || book.bookId != bookId) {
        return {};
    }
    return highlightsKeptIn(book);
}

// Books come in the order of their file names, which are digests, so the order is fixed but
// unrelated to book names. Page order holds only within one book. Passing nullopt selects the
// files saved without an identifier, not every file.
QList<std::shared_ptr<Highlight>> HighlightStore::all(const std::optional<QString>& identifier) const {
    QList<std::shared_ptr<Highlight>> result;
    const QStringList names = QDir(m_folder).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        const KeptBook book = readKeptBook(m_folder + QLatin1Char('/') + name);
        if (book.readable && book.identifier == identifier) {
            result << highlightsKeptIn(book);
        }
    }
    return result;
}

std::optional<QString> HighlightStore::save(const std::optional<QString>& identifier, const Highlight& highlight) {
    const QString path = fileFor(identifier, highlight.bookId);
    // The folder must come first, because the lock file is created inside it.
    if (!makePrivateFolder(m_folder)) {
        return QStringLiteral("Cannot create the folder %1").arg(m_folder);
    }
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lockBook(lock)) {
        return QStringLiteral("Cannot lock %1").arg(path);
    }
    KeptBook book = readKeptBook(path);
    // When the refused file cannot be moved, the save stops before the write would replace it.
    // After a successful move the records start out empty.
    if (book.exists && !book.readable && !moveUnreadableAside(path)) {
        return QStringLiteral("Cannot read %1").arg(path);
    }
    QJsonArray records = book.readable ? book.records : QJsonArray();
    const QJsonObject record = recordOf(highlight);
    // Saving an id again replaces its record in place, so the array does not grow. Any extra keys
    // the old record had are lost, since recordOf builds a new object.
    if (const qsizetype index = indexOfHighlight(records, highlight.highlightId); index >= 0) {
        records.replace(index, record);
    } else {
        records.append(record);
    }
    return writeKeptBook(path, identifier, highlight.bookId, records);
}

bool HighlightStore::remove(const std::optional<QString>& identifier, const QString& bookId,
                            const QString& highlightId) {
    const QString path = fileFor(identifier, bookId);
    // Returns before locking, as the folder for the lock file may not exist yet.
    if (!QFileInfo::exists(path)) {
        return false;
    }
    QLockFile lock(path + QStringLiteral(".lock"));
    // A failed lock gives an empty KeptBook, whose readable is false, so the method ends at the
    // next test without writing. A refused file ends there too and, unlike in save, stays where it
    // is.
    const KeptBook book = lockBook(lock) ? readKeptBook(path) : KeptBook();
    if (!book.readable) {
        return false;
    }
    QJsonArray records = book.records;
    const qsizetype index = indexOfHighlight(records, highlightId);
    if (index < 0) {
        return false;
    }
    records.removeAt(index);
    // The result of writeKeptBook is an error text or nothing, hence the negation. Removing the
    // last record leaves a file with an empty array.
    return !writeKeptBook(path, identifier, bookId, records);
}

} // namespace zEREZed
