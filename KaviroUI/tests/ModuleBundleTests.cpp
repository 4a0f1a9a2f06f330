#include <KaviroUI/Fonts.h>
#include <KaviroUI/ModuleBundle.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace KaviroUI {
namespace {

TEST(ModuleBundle, carriesTheImagesTheThemesAndStarsDraw)
{
    ASSERT_TRUE(moduleBundle());
    EXPECT_TRUE(moduleBundle()->bundlePath().endsWith("/KaviroUI_KaviroUI.bundle"));
    for (const char* name : {"Labs-dark", "Labs-light", "cover_placeholder_mask", "star1", "star2"}) {
        const Platform::Image image = moduleImage(name);
        ASSERT_FALSE(image.isNull()) << name;
        EXPECT_GT(image.size().width(), 0) << name;
    }
    EXPECT_TRUE(moduleImage("no-such-image").isNull());
    EXPECT_EQ(moduleImage("cover_placeholder_mask").size(), QSizeF(222, 342));
}

TEST(ModuleBundle, prefersTheCopyInTheMainBundlesResources)
{
    QTemporaryDir main, module;
    ASSERT_TRUE(QDir(main.path()).mkpath("Resources/KaviroUI_KaviroUI.bundle"));
    ASSERT_TRUE(QDir(module.path()).mkpath("KaviroUI_KaviroUI.bundle"));
    {
        Platform::Bundle::MainOverride mainOverride(main.path(), main.path() + "/Resources");
        Platform::Bundle::ModuleOverride moduleOverride(module.path());
        const std::optional<Platform::Bundle> found = locateModuleBundle();
        ASSERT_TRUE(found);
        EXPECT_EQ(QDir(found->bundlePath()), QDir(main.path() + "/Resources/KaviroUI_KaviroUI.bundle"));
    }
    {
        Platform::Bundle::MainOverride mainOverride(main.path(), std::nullopt);
        Platform::Bundle::ModuleOverride moduleOverride(module.path());
        EXPECT_EQ(QDir(locateModuleBundle()->bundlePath()), QDir(module.path() + "/KaviroUI_KaviroUI.bundle"));
    }
}

TEST(ModuleBundle, aMissingBundleIsReportedOnceAndTheProgramGoesOn)
{
    int lookups = 0;
    QStringList reports;
    detail::BundleOnce once([&] { ++lookups; return std::optional<Platform::Bundle>(); },
                            [&](const QString& message) { reports.append(message); });
    EXPECT_FALSE(once.get());
    EXPECT_FALSE(once.get());
    EXPECT_EQ(lookups, 1);
    EXPECT_EQ(reports, QStringList{"unable to find bundle named KaviroUI_KaviroUI"});
}

TEST(Fonts, areTheSystemFontInSixWeights)
{
    const std::pair<QFont (*)(double), QFont::Weight> fonts[] = {
        {&Fonts::appLight, QFont::Light},       {&Fonts::appDefault, QFont::Normal},
        {&Fonts::appMedium, QFont::Medium},     {&Fonts::appSemibold, QFont::DemiBold},
        {&Fonts::appBold, QFont::Bold},         {&Fonts::appHeavy, QFont::Black},
    };
    for (const auto& [make, weight] : fonts) {
        const QFont font = make(17);
        EXPECT_EQ(font.pointSizeF(), 17);
        EXPECT_EQ(font.weight(), weight);
    }
}

} // namespace
} // namespace KaviroUI
