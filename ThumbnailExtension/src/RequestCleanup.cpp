/*
 * Clears away what a thumbnail request leaves in the temporary folder. The caller first removes
 * the generator's own folder and then tries the container, which can only go once it is empty.
 * Failures are logged and not passed on, so that cleaning up does not cost the request its answer.
 */
#include "RequestCleanup.h"

#include <ComicPageGeneration/ComicPageImageGeneratorFactory.h>
#include <ComicPageGeneration/ExtractionFolder.h>

#include <FileSystem/SecureFileManager.h>
#include <Fundrel/Logger.h>

#include <QFile>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace Vispero::detail {

namespace {

const Fundrel::Logger& cleanupLogger() {
    static const Fundrel::Logger logger(QStringLiteral("Vispero/ThumbnailProvider.cpp"),
                                        QStringLiteral("ThumbnailProvider"));
    return logger;
}

} // namespace

void removeExtractionFolder(const ComicPageGeneration::ComicPageImageGenerator& generator) {
    const std::optional<CoreFileSystem::Path> folder = generator.extractionFolder();
    if (!folder) {
        return;
    }
    // The generator's path is not enough to allow a removal: it must also lie inside the factory's
    // container, so a path elsewhere is left alone.
    if (!ComicPageGeneration::isInsideFolder(
            *folder, ComicPageGeneration::ComicPageImageGeneratorFactory::temporaryExtractionContainerPath())) {
        return;
    }
    try {
        CoreFileSystem::SecureFileManager::default_().removeItem(*folder);
    } catch (const std::exception& error) {
        cleanupLogger().error(QStringLiteral("Unable to remove %s: %s"), folder->absolutePath(), error.what());
    }
}

void removeEmptyExtractionContainer() {
    const QString container =
        ComicPageGeneration::ComicPageImageGeneratorFactory::temporaryExtractionContainerPath().absolutePath();
    // rmdir removes only an empty folder, atomically: a concurrent request that has just
    // made its own folder inside keeps the container.
    if (::rmdir(QFile::encodeName(container).constData()) != 0 && errno != ENOENT && errno != ENOTEMPTY &&
        errno != EEXIST) {
        // Saved before the logging calls, which may change errno.
        const int error = errno;
        cleanupLogger().debug(QStringLiteral("Unable to remove %s: %s"), container, std::strerror(error));
    }
}

} // namespace Vispero::detail
