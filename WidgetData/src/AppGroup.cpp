/*
 * Finds the folder shared by application and widget by trying the override, the environment and
 * the user's data folder in turn, and derives the JSON file's location from it. The override is
 * process-wide state behind one mutex, which both the setter and the lookup take.
 */
#include <WidgetShared/AppGroup.h>

#include <QDir>
#include <QStandardPaths>

#include <mutex>

namespace WidgetShared {

namespace {

const QString kGroupIdentifier = QStringLiteral("group.es.tembrix.app.kaviro.readingNow");

std::mutex& overrideMutex() {
    static std::mutex mutex;
    return mutex;
}

std::optional<QString>& containerOverride() {
    static std::optional<QString> folder;
    return folder;
}

} // namespace

QString rawValue(AppGroup) { return kGroupIdentifier; }

std::optional<AppGroup> appGroupFromRawValue(const QString& value) {
    if (value == kGroupIdentifier) return AppGroup::widget;
    return std::nullopt;
}

void setContainerOverride(std::optional<QString> folder) {
    std::lock_guard lock(overrideMutex());
    containerOverride() = std::move(folder);
}

std::optional<QUrl> containerURL(AppGroup group) {
    QString folder;
    {
        // The lock covers just the copy of the override; the block ends before the environment and
        // path lookups.
        std::lock_guard lock(overrideMutex());
        if (containerOverride()) folder = *containerOverride();
    }
    // An override holding an empty string falls through to the environment just as an absent one
    // does.
    if (folder.isEmpty()) folder = qEnvironmentVariable("KAVIRO_APP_GROUP_CONTAINER");
    if (folder.isEmpty()) {
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (data.isEmpty()) return std::nullopt;
        folder = QDir(data).filePath(rawValue(group));
    }
    return QUrl::fromLocalFile(QDir(folder).absolutePath() + QLatin1Char('/'));
}

std::optional<QUrl> sharedWidgetJSON(AppGroup group) {
    const auto container = containerURL(group);
    if (!container) return std::nullopt;
    return QUrl::fromLocalFile(QDir(container->toLocalFile()).filePath(QStringLiteral("widget.json")));
}

QVariantMap AppGroupError::errorUserInfo() const {
    return {{Platform::NSLocalizedDescriptionKey,
             QStringLiteral("No shared container for the application group %1").arg(m_group)}};
}

} // namespace WidgetShared
