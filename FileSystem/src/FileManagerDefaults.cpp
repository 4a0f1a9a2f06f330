/*
 * Holds the process-wide defaults for listing folders, which any thread may read or replace. Each
 * accessor takes the same mutex for one value only, so two calls in a row may see settings from
 * before and after a change.
 */
#include <FileSystem/FileManagerDefaults.h>

#include <mutex>

namespace CoreFileSystem {

namespace {

struct Defaults {
    std::mutex mutex;
    Platform::URLResourceValues resourceValues{true, false};
    QStringList keys{Platform::NSURLIsDirectoryKey};
    Platform::NSDirectoryEnumerationOptions options = Platform::NSDirectoryEnumerationOptions::skipsSubdirectoryDescendants;
};

Defaults& defaults()
{
    // Made on first use; the language guarantees that concurrent first calls construct it once.
    static Defaults instance;
    return instance;
}

} // namespace

Platform::URLResourceValues defaultURLResourceValues()
{
    std::lock_guard lock(defaults().mutex);
    // The returned copy is made before the lock is released, so a later setter cannot alter it.
    return defaults().resourceValues;
}

void setDefaultURLResourceValues(const Platform::URLResourceValues& values)
{
    std::lock_guard lock(defaults().mutex);
    defaults().resourceValues = values;
}

QStringList defaultFolderEnumeratorIncludingPropertiesForKeys()
{
    std::lock_guard lock(defaults().mutex);
    return defaults().keys;
}

void setDefaultFolderEnumeratorIncludingPropertiesForKeys(const QStringList& keys)
{
    std::lock_guard lock(defaults().mutex);
    defaults().keys = keys;
}

Platform::NSDirectoryEnumerationOptions defaultFolderEnumeratorOptions()
{
    std::lock_guard lock(defaults().mutex);
    return defaults().options;
}

void setDefaultFolderEnumeratorOptions(Platform::NSDirectoryEnumerationOptions options)
{
    std::lock_guard lock(defaults().mutex);
    defaults().options = options;
}

} // namespace CoreFileSystem
