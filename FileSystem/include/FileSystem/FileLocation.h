#pragma once

#include <Fundrel/CodingError.h>

#include <QJsonValue>
#include <QString>
#include <QUrl>

#include <optional>

namespace CoreFileSystem {

/// Where a file lives; decides how the layer treats it (download state, coordination,
/// placeholder names). The order of the cases is part of the contract.
enum class FileLocation {
    iCloud,
    thirdPartyCloud,
    unknownUbiquitousContainer,
    local,
    externalDrive,
    SMBServer,
    sharedContainer,
};

/// The case name ("iCloud", "SMBServer", ...), also the encoded form.
QString rawValue(FileLocation location);
/// The case of an exact (case-sensitive) raw value; no value for any other text.
std::optional<FileLocation> fileLocationFromRawValue(const QString& rawValue);

/// The encoded form: the raw value as a single string.
QJsonValue encode(FileLocation location);
/// Throws `Fundrel::DecodingError` for anything but one of the seven raw values.
FileLocation decodeFileLocation(const QJsonValue& value, const Fundrel::CodingPath& codingPath = {});

/// Classifies a URL against the folders of `SystemPath()`, in a fixed order (iCloud, other
/// cloud providers, external drive, SMB server, shared container, then the process's own
/// folders); anything else is `unknownUbiquitousContainer` when the platform reports a cloud
/// item, else `local`. Never fails; may read one resource value. Any thread.
FileLocation fileLocation(const QUrl& url);

/// iCloud, another cloud provider or an unknown ubiquitous container.
constexpr bool isCloud(FileLocation l) { return l == FileLocation::iCloud || l == FileLocation::thirdPartyCloud || l == FileLocation::unknownUbiquitousContainer; }
constexpr bool isiCloud(FileLocation l) { return l == FileLocation::iCloud; }
constexpr bool isCloudService(FileLocation l) { return l == FileLocation::thirdPartyCloud; }
constexpr bool isUbiquitous(FileLocation l) { return l == FileLocation::unknownUbiquitousContainer; }
/// `local` only: external drives, SMB servers and shared containers are neither cloud nor local.
constexpr bool isLocal(FileLocation l) { return l == FileLocation::local; }

} // namespace CoreFileSystem
