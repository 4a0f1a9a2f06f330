#include <WidgetShared/AppGroup.h>
#include <WidgetShared/WidgetSynchronizer.h>

#include <Platform/Files/FileData.h>

#include <QDir>
#include <QFileInfo>

namespace WidgetShared {

namespace {

QString widgetJSONPath() {
    const auto url = sharedWidgetJSON(AppGroup::widget);
    if (!url) throw AppGroupError(rawValue(AppGroup::widget));
    return url->toLocalFile();
}

} // namespace

ReadingNowWidgetInfo WidgetSynchronizer::getLatestWidgetInfo() const {
    // The file is outside input: a FIFO or a device read as a file would wait or read for ever.
    return decodeWidgetInfo(Platform::readRegularFile(widgetJSONPath(), maximumFileSize));
}

void WidgetSynchronizer::saveLatestWidgetInfo(const ReadingNowWidgetInfo& info) const {
    const QString path = widgetJSONPath();
    // Encode before touching the file: a record that cannot be written leaves the old one.
    const QByteArray bytes = encodeWidgetInfo(info);
    QDir().mkpath(QFileInfo(path).absolutePath());
    Platform::writeFileAtomically(path, bytes, Platform::NSDataWritingOptions::atomic);
}

} // namespace WidgetShared
