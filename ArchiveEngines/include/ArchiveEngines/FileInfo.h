#pragma once

#include <QString>

#include <cstdint>
#include <memory>

namespace FilePacking {

/// One entry of an archive, whatever the engine that listed it.
///
/// Entry records are immutable values; code that holds entries of any engine holds them as
/// `AnyFileInfo`. An entry handed back to an engine must come from `contentInfo()` of an
/// engine of the same type for the same file.
class FileInfo {
public:
    virtual ~FileInfo() = default;

    /// The last path component of the entry's stored name.
    virtual QString fileName() const = 0;
    /// The entry's name exactly as stored in the archive, folders included.
    virtual QString archivePath() const = 0;
    /// Zero-based position in the archive's order as the engine walks it.
    virtual std::uint64_t index() const = 0;
};

/// An entry of any engine, shared and immutable.
using AnyFileInfo = std::shared_ptr<const FileInfo>;

/// The empty value type that names the module.
struct FilePacking {};

} // namespace FilePacking
