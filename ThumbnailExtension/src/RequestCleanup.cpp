#include "RequestCleanup.h"

#include <ComicPageGeneration/ComicPageImageGeneratorFactory.h>
#include <ComicPageGeneration/ExtractionFolder.h>

#include <FileSystem/SecureFileManager.h>
#include <Fundrel/Logger.h>

namespace Vispero::detail {

void removeExtractionFolder(const ComicPageGeneration::ComicPageImageGenerator& generator) {
    const std::optional<CoreFileSystem::Path> folder = generator.extractionFolder();
    if (!folder) {
        return;
    }
    if (!ComicPageGeneration::isInsideFolder(
            *folder, ComicPageGeneration::ComicPageImageGeneratorFactory::temporaryExtractionContainerPath())) {
        return;
    }
    try {
        CoreFileSystem::SecureFileManager::default_().removeItem(*folder);
    } catch (const std::exception& error) {
        static const Fundrel::Logger logger(QStringLiteral("Vispero/ThumbnailProvider.cpp"),
                                            QStringLiteral("ThumbnailProvider"));
        logger.error(QStringLiteral("Unable to remove %s: %s"), folder->absolutePath(), error.what());
    }
}

} // namespace Vispero::detail
