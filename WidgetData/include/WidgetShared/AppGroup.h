#pragma once

#include <Platform/Error.h>

#include <QString>
#include <QUrl>

#include <optional>

namespace WidgetShared {

/// The application group the reader application and the widget share.
enum class AppGroup { widget };

/// "group.es.tembrix.app.kaviro.readingNow".
QString rawValue(AppGroup group);
/// The group of that exact identifier (case-sensitive); none for any other text.
std::optional<AppGroup> appGroupFromRawValue(const QString& rawValue);

/// The root folder of the group's shared container, asked afresh on every call: the folder
/// set with `setContainerOverride`, else the environment variable
/// `KAVIRO_APP_GROUP_CONTAINER`, else the group identifier under the user's data folder
/// (`$XDG_DATA_HOME`, usually "~/.local/share"). None when no data folder is known.
std::optional<QUrl> containerURL(AppGroup group);
/// `containerURL` with "widget.json" appended; none without a container.
std::optional<QUrl> sharedWidgetJSON(AppGroup group);

/// Sets (or with none, clears) the container folder for the process: hosts and tests.
void setContainerOverride(std::optional<QString> folder);

/// The group's container could not be found.
class AppGroupError final : public Platform::Error {
public:
    explicit AppGroupError(QString group) : m_group(std::move(group)) {}
    QString typeName() const override { return QStringLiteral("AppGroupError"); }
    QString moduleName() const override { return QStringLiteral("WidgetShared"); }
    QVariantMap errorUserInfo() const override;

private:
    QString m_group;
};

} // namespace WidgetShared
