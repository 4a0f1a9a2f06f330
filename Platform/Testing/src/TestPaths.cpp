#include <Platform/Testing/TestPaths.h>

#include <QDir>

namespace Platform::Testing {

QString sourceDir() {
    const QByteArray fromEnvironment = qgetenv("KAVIRO_SOURCE_DIR");
    return fromEnvironment.isEmpty() ? QStringLiteral(KAVIRO_SOURCE_DIR)
                                     : QString::fromLocal8Bit(fromEnvironment);
}

QString corpusPath(const QString& relative) {
    return QDir::cleanPath(sourceDir() + QStringLiteral("/../shared/corpus/") + relative);
}

} // namespace Platform::Testing
