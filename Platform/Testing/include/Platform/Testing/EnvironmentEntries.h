#pragma once

#include <QString>
#include <QStringList>

#include <unistd.h>

namespace Platform::Testing {

/// The process's environment as it stands, entry by entry ("NAME=value"): a test compares two
/// of them to show that something wrote nothing to the environment, which other threads may be
/// reading (the C library's environment has no lock).
inline QStringList environmentEntries() {
    QStringList entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        entries << QString::fromLocal8Bit(*entry);
    }
    return entries;
}

} // namespace Platform::Testing
