#pragma once

#include "PosixFiles.h"

#include <Platform/Files/FileManager.h>

#include <vector>

namespace Platform::detail {

/// Walks a folder tree with directory streams opened relative to their parents, so that a
/// link inside the tree is listed but never entered.
class PosixDirectoryEnumerator final : public DirectoryEnumerator {
public:
    PosixDirectoryEnumerator(const QString& rootPath, NSDirectoryEnumerationOptions options,
                             DirectoryErrorHandler errorHandler);

    std::optional<QUrl> nextObject() override;
    std::optional<NSError> failure() const override { return m_failure; }

private:
    struct Level {
        DirHandle dir;
        QString path;
    };

    /// Records a failure; answers whether the walk goes on.
    bool fail(const QString& path, int error);

    NSDirectoryEnumerationOptions m_options;
    DirectoryErrorHandler m_errorHandler;
    std::vector<Level> m_levels;
    std::optional<NSError> m_failure;
    bool m_finished = false;
};

} // namespace Platform::detail
