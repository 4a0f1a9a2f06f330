#pragma once

#include <Platform/ProcessInfo.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// The process sees only `mebibytes` of free memory while this lives (the image memory guard
// reads the figure from a /proc of its own).
class LimitedMemory {
public:
    explicit LimitedMemory(int mebibytes) : m_override(prepare(m_root, mebibytes)) {}

private:
    static QString prepare(const QTemporaryDir& root, int mebibytes) {
        QDir(root.path()).mkpath(QStringLiteral("proc"));
        QFile meminfo(root.filePath(QStringLiteral("proc/meminfo")));
        meminfo.open(QIODevice::WriteOnly);
        meminfo.write(QStringLiteral("MemAvailable:   %1 kB\n").arg(mebibytes * 1024).toUtf8());
        return root.path();
    }

    QTemporaryDir m_root;
    Platform::ProcessInfo::FileSystemRootOverride m_override;
};
