#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <vector>

namespace WidgetShared {

/// One comic the user is reading, as "widget.json" lists it. `progress` is the fraction read,
/// normally 0 to 1, kept as read (no range check).
struct ComicWidgetInfo {
    QString identifier;
    QString filename;
    QUrl cover;
    QString comicName;
    double progress = 0;
};

/// The root record of "widget.json": the comics, the one read now first.
struct ReadingNowWidgetInfo {
    std::vector<ComicWidgetInfo> comics;
};

/// Reads "widget.json" strictly: the keys "comics" and, in each comic, "identifier",
/// "filename", "cover", "comicName" and "progress" must all be present, not null and of their
/// JSON type (a number for "progress", finite; a parsable URL for "cover"); other keys are
/// ignored. Throws the platform's decoding error (`NSCocoaErrorDomain` 4864 for corrupt data
/// or a wrong type, 4865 for a missing key or a null) naming the path of the fault.
ReadingNowWidgetInfo decodeWidgetInfo(const QByteArray& json);
/// Writes compact JSON, each comic's keys in field order. A progress that is not a finite
/// number cannot be written: throws the platform's encoding error (4866).
QByteArray encodeWidgetInfo(const ReadingNowWidgetInfo& info);

} // namespace WidgetShared
