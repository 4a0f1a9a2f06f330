#include <ArchiveEngines/EntryLimits.h>

#include <ArchiveEngines/LZMAFileInfo.h>
#include <ArchiveEngines/RarFileInfo.h>
#include <ArchiveEngines/ZipFileInfo.h>

namespace FilePacking {

std::optional<std::uint64_t> declaredSize(const FileInfo& entry)
{
    if (const auto* zip = dynamic_cast<const ZipFileInfo*>(&entry))
        return zip->uncompressedSize();
    if (const auto* sevenZip = dynamic_cast<const LZMAFileInfo*>(&entry))
        return sevenZip->uncompressedSize();
    if (const auto* rar = dynamic_cast<const RarFileInfo*>(&entry))
        return rar->uncompressedSize() < 0 ? std::nullopt : std::optional<std::uint64_t>(rar->uncompressedSize());
    return std::nullopt;
}

} // namespace FilePacking
