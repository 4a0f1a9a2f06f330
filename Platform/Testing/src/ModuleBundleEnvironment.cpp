#include <Platform/Bundle.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The module's code is linked into the test program, whose folder has no copy of the
// module's bundle: answer the libraries' folder as the folder next to the module's code.
class ModuleBundleEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        m_override = std::make_unique<Platform::Bundle::ModuleOverride>(QStringLiteral(KAVIRO_LIBRARY_DIR));
    }
    void TearDown() override { m_override.reset(); }

private:
    std::unique_ptr<Platform::Bundle::ModuleOverride> m_override;
};

[[maybe_unused]] const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new ModuleBundleEnvironment);

} // namespace
