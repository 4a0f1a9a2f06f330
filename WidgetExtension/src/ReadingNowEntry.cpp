/*
 * Builds the configurations a reading widget shows and supplies two built-in sample comics and
 * entries. Both `comic` and `multiple` shorten long titles on the way in through `shownTitle`,
 * whose limit comes from the widest widget family, so the views get text of bounded length. The
 * samples are function-local statics, built on first use and shared for the rest of the process.
 */
#include <Lumetta/ReadingNowEntry.h>

#include <Platform/Widget/Widget.h>

#include <QDir>

#include <cmath>

namespace Lumetta {

const ComicWidgetInfo& sample1Comic() {
    static const ComicWidgetInfo comic{QStringLiteral("1"), QStringLiteral("orla1.cbz"),
                                       QUrl::fromLocalFile(QDir::current().absoluteFilePath(QStringLiteral("samples/orla1"))),
                                       QStringLiteral("Orla and the Brass Kite: Chapter One"), 0.65};
    return comic;
}

const ComicWidgetInfo& sample2Comic() {
    static const ComicWidgetInfo comic{QStringLiteral("2"), QStringLiteral("orla2.cbz"),
                                       QUrl::fromLocalFile(QDir::current().absoluteFilePath(QStringLiteral("samples/orla2"))),
                                       QStringLiteral("Orla and the Brass Kite: Chapter Two"), 0.32};
    return comic;
}

// Assumes characters a tenth as wide as an 8.8 point font and multiplies the count per width by
// 15. A width of 700, say, gives 15 * ceil(700 / 0.88) = 15 * 796 = 11940 UTF-16 units.
qsizetype maxShownTitleLength() {
    constexpr int longestTitle = 15;
    constexpr double smallestSize = 11 * 0.8;
    const double widest = Platform::Widget::familySize(Platform::Widget::WidgetFamily::systemExtraLarge).width();
    return longestTitle * qsizetype(std::ceil(widest / (0.1 * smallestSize)));
}

QString shownTitle(const QString& title) {
    const qsizetype limit = maxShownTitleLength();
    if (title.size() <= limit) return title;
    qsizetype length = limit - 1;
    // One unit is reserved for the ellipsis. If the cut would split a surrogate pair, its high
    // half goes too, and the result is limit - 1 units long.
    if (title[length - 1].isHighSurrogate()) --length;
    return title.left(length) + QChar(0x2026);
}

namespace {

ComicWidgetInfo withShownTitle(ComicWidgetInfo comic) {
    if (comic.comicName.size() > maxShownTitleLength()) comic.comicName = shownTitle(comic.comicName);
    return comic;
}

} // namespace

ReadingNowEntry::Configuration ReadingNowEntry::Configuration::comic(ComicWidgetInfo comic) {
    return {Kind::comic, {withShownTitle(std::move(comic))}};
}

ReadingNowEntry::Configuration ReadingNowEntry::Configuration::multiple(std::vector<ComicWidgetInfo> comics) {
    for (ComicWidgetInfo& comic : comics) comic = withShownTitle(std::move(comic));
    return {Kind::multiple, std::move(comics)};
}

// The pointer leads into `comics`, so it holds only while this configuration lives and its vector
// is unchanged. A `multiple` without comics also gives null.
const ComicWidgetInfo* ReadingNowEntry::Configuration::firstComic() const {
    if (kind == Kind::empty || comics.empty()) return nullptr;
    return &comics.front();
}

QString ReadingNowEntry::Configuration::description() const {
    switch (kind) {
    case Kind::comic: return QStringLiteral("comic");
    case Kind::multiple: return QStringLiteral("multiple(%1)").arg(comics.size());
    case Kind::empty: break;
    }
    return QStringLiteral("empty");
}

const ReadingNowEntry& ReadingNowEntry::sample1() {
    static const ReadingNowEntry entry{QDateTime::currentDateTimeUtc(), Configuration::comic(sample1Comic())};
    return entry;
}

const ReadingNowEntry& ReadingNowEntry::sample2() {
    static const ReadingNowEntry entry{QDateTime::currentDateTimeUtc(), Configuration::comic(sample2Comic())};
    return entry;
}

} // namespace Lumetta
