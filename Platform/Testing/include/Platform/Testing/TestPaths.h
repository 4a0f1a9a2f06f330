#pragma once

#include <QString>

namespace Platform::Testing {

/// The project's source folder.
QString sourceDir();

/// A file of the shared corpus of real files (`../shared/corpus/` beside the project),
/// e.g. `corpusPath("archives/read_format_rar.rar")`. Fails the running test, naming the
/// folder, when the corpus is not there.
QString corpusPath(const QString& relative);

} // namespace Platform::Testing
