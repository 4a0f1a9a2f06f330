#pragma once

#include <ArchiveEngines/FileInfo.h>

// An archive entry named by its path, for listings made in tests.
class FakeFileInfo final : public FilePacking::FileInfo {
public:
    FakeFileInfo(QString path, std::uint64_t index) : m_path(std::move(path)), m_index(index) {}
    QString fileName() const override { return m_path.section(QLatin1Char('/'), -1); }
    QString archivePath() const override { return m_path; }
    std::uint64_t index() const override { return m_index; }

private:
    QString m_path;
    std::uint64_t m_index;
};
