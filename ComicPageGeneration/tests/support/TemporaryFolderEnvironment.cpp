#include <QTemporaryDir>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test program gets a temporary folder of its own before anything reads it, so that
// tests can look at the extraction folders without meeting those of other programs.
class TemporaryFolderEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        m_folder = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(m_folder->isValid());
        qputenv("TMPDIR", m_folder->path().toLocal8Bit());
    }
    void TearDown() override { m_folder.reset(); }

private:
    std::unique_ptr<QTemporaryDir> m_folder;
};

[[maybe_unused]] const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new TemporaryFolderEnvironment);

} // namespace
