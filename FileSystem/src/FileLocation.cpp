/*
 * Classifies a URL by the known folder it lies under, and converts locations to and from their
 * text form for JSON. Classification compares the URL with the folders held by the shared
 * SystemPaths, read afresh on each call, and asks the cloud provider only when no folder matches.
 * The text conversions share one table in both directions, so what encode writes,
 * decodeFileLocation reads back.
 */
#include <FileSystem/FileLocation.h>
#include <FileSystem/PathComparison.h>
#include <FileSystem/SystemPaths.h>

#include "CloudProbes.h"

#include <array>

namespace CoreFileSystem {

namespace {

// The position in this table is the numeric value of the enum case, so the order must match
// FileLocation; for example, index 3 is u"local". Reordering would change the meaning of stored
// values.
constexpr std::array<const char16_t*, 7> rawValues = {
    u"iCloud", u"thirdPartyCloud", u"unknownUbiquitousContainer", u"local",
    u"externalDrive", u"SMBServer", u"sharedContainer",
};

} // namespace

QString rawValue(FileLocation location)
{
    return QString::fromUtf16(rawValues[size_t(location)]);
}

std::optional<FileLocation> fileLocationFromRawValue(const QString& rawValue)
{
    for (size_t index = 0; index < rawValues.size(); ++index) {
        if (rawValue == QString::fromUtf16(rawValues[index]))
            return FileLocation(index);
    }
    return std::nullopt;
}

QJsonValue encode(FileLocation location)
{
    return rawValue(location);
}

// Throws typeMismatch for a value that is not a string, and dataCorrupted for a string missing
// from the table; the comparison is exact, so "icloud" is refused.
FileLocation decodeFileLocation(const QJsonValue& value, const Fundrel::CodingPath& codingPath)
{
    if (!value.isString())
        throw Fundrel::DecodingError::typeMismatch(QStringLiteral("String"),
                                                   {codingPath, QStringLiteral("Expected to decode String but found something else instead."), {}});
    if (auto location = fileLocationFromRawValue(value.toString()))
        return *location;
    throw Fundrel::DecodingError::dataCorrupted(
        {codingPath, QStringLiteral("Cannot initialize FileLocation from invalid String value %1").arg(value.toString()), {}});
}

FileLocation fileLocation(const QUrl& url)
{
    const SystemPaths& system = SystemPath();
    // The first match wins. The containers come before the process's own folders, so a container
    // that lies inside the home folder is still reported as a container and not as local.
    const std::pair<QString, FileLocation> tests[] = {
        {system.authorizediCloudContainerDirectory(), FileLocation::iCloud},
        {system.authorizedThirdPartyCloudContainerDirectory(), FileLocation::thirdPartyCloud},
        {system.authorizedExternalDriveContainerDirectory(), FileLocation::externalDrive},
        {system.authorizedSMBServerContainerDirectory(), FileLocation::SMBServer},
        {system.authorizedSharedContainerDirectory(), FileLocation::sharedContainer},
        {system.homeDirectory(), FileLocation::local},
        {system.cachesDirectory(), FileLocation::local},
        {system.applicationSupportDirectory(), FileLocation::local},
        {system.documentsDirectory(), FileLocation::local},
        {system.temporaryDirectory(), FileLocation::local},
    };
    for (const auto& [directory, location] : tests) {
        if (pathHasBasePath(url, directory))
            return location;
    }
    // A URL under none of the folders is local unless the provider says it is a cloud item.
    return isUbiquitousItem(url) ? FileLocation::unknownUbiquitousContainer : FileLocation::local;
}

} // namespace CoreFileSystem
