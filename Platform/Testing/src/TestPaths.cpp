#include <Platform/Testing/TestPaths.h>

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace Platform::Testing {

QString sourceDir() {
    const QByteArray fromEnvironment = qgetenv("KAVIRO_SOURCE_DIR");
    return fromEnvironment.isEmpty() ? QStringLiteral(KAVIRO_SOURCE_DIR)
                                     : QString::fromLocal8Bit(fromEnvironment);
}

QString corpusPath(const QString& relative) {
    const QString corpus = QDir::cleanPath(sourceDir() + QStringLiteral("/../shared/corpus"));
    // Without the corpus beside the project a test would fail later on an archive error that
    // does not say why: name the missing folder instead.
    if (!QFileInfo(corpus).isDir()) {
        ADD_FAILURE() << "the corpus of real files is not at " << corpus.toStdString()
                      << " (it lies beside the project, in ../shared/corpus)";
    }
    return QDir::cleanPath(corpus + QLatin1Char('/') + relative);
}

} // namespace Platform::Testing
