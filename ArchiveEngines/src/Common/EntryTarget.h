#pragma once

#include <QString>

#include <optional>

namespace FilePacking::detail {

/// Where archive entries may land under a destination folder.
///
/// Stored names are outside input. A name is taken apart at "/": empty and "." components
/// vanish (so a leading "/" is joined like any other separator and no name is absolute),
/// ".." removes the component before it and may never climb above the folder. On disk, no
/// component that already exists under the folder may be a symbolic link, so a link planted
/// by an earlier entry (or by anyone) is never followed out of the folder.
class EntryTarget {
public:
    /// The name as a relative path below the folder ("" for the folder itself), or none when
    /// its ".." components would leave the folder.
    static std::optional<QString> normalised(const QString& storedName);

    /// The folder joined with a normalised relative path.
    static QString join(const QString& folder, const QString& relative);

    /// True when no existing component of `relative` below `folder` is a symbolic link
    /// (the last one included: a link is never written through). Any thread.
    static bool hasNoLinks(const QString& folder, const QString& relative);

    /// Creates the folders of `relative` below `folder` (the last component included),
    /// refusing to pass through a symbolic link. Returns false on any failure.
    static bool createFolders(const QString& folder, const QString& relative);

    /// True when a symbolic link stored at `linkRelative` with the text `target` would
    /// point outside the folder (an absolute target, or ".." climbing above it).
    static bool linkLeavesFolder(const QString& linkRelative, const QString& target);
};

} // namespace FilePacking::detail
