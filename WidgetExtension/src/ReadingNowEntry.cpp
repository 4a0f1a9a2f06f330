#include <Lumetta/ReadingNowEntry.h>

#include <QDir>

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
