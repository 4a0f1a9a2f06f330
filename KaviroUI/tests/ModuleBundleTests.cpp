/*
 * Covers the package's resources and fonts: where the resource bundle is found, which images it
 * must carry, how a missing one is reported, and which weight each font function gives. The bundle
 * tests place temporary folders behind scoped overrides of the main and module locations. The last
 * test draws real text in a family with close heavy weights and compares the pixels, since the
 * weight number alone does not show which face is used.
 */
#include <KaviroUI/Fonts.h>
#include <KaviroUI/ModuleBundle.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

namespace KaviroUI {
namespace {

TEST(ModuleBundle, carriesTheImagesTheThemesAndStarsDraw)
{
    ASSERT_TRUE(moduleBundle());
    EXPECT_TRUE(moduleBundle()->bundlePath().endsWith("/KaviroUI_KaviroUI.bundle"));
    for (const char* name : {"Labs-dark", "Labs-light", "cover_placeholder_mask", "star1", "star2"}) {
        const Platform::Image image = moduleImage(name);
        // A null image ends the test here, since its size would say nothing useful.
        ASSERT_FALSE(image.isNull()) << name;
        EXPECT_GT(image.size().width(), 0) << name;
    }
    EXPECT_TRUE(moduleImage("no-such-image").isNull());
    EXPECT_EQ(moduleImage("cover_placeholder_mask").size(), QSizeF(222, 342));
}

TEST(ModuleBundle, prefersTheCopyInTheMainBundlesResources)
{
    // Both folders get a bundle of the same name, so the path that is found tells which place was
    // preferred.
    QTemporaryDir main, module;
    ASSERT_TRUE(QDir(main.path()).mkpath("Resources/KaviroUI_KaviroUI.bundle"));
    ASSERT_TRUE(QDir(module.path()).mkpath("KaviroUI_KaviroUI.bundle"));
    {
        // The overrides last until the end of their block, so the second case starts without them.
        Platform::Bundle::MainOverride mainOverride(main.path(), main.path() + "/Resources");
        Platform::Bundle::ModuleOverride moduleOverride(module.path());
        const std::optional<Platform::Bundle> found = locateModuleBundle();
        ASSERT_TRUE(found);
        // Compared as QDir, which treats different spellings of one folder as equal, where plain
        // strings would not.
        EXPECT_EQ(QDir(found->bundlePath()), QDir(main.path() + "/Resources/KaviroUI_KaviroUI.bundle"));
    }
    {
        // The main bundle now has no resource folder. Its copy is still on disk, but the lookup
        // has to move on to the module's one.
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
    // Asked twice on purpose: the failed result must be remembered too, so the lookup and the
    // report each happen once.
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
        {&Fonts::appBold, QFont::Bold},         {&Fonts::appHeavy, QFont::ExtraBold},
    };
    for (const auto& [make, weight] : fonts) {
        const QFont font = make(17);
        EXPECT_EQ(font.pointSizeF(), 17);
        EXPECT_EQ(font.weight(), weight);
    }
}

// Text as a person sees it, in a family that has both a heavy (800) and a black (900) face.
QImage drawnInLato(QFont font)
{
    font.setFamily(QStringLiteral("Lato"));
    font.setPointSizeF(28);
    QImage image(260, 60, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels; without this fill, two drawings of the same text
    // could differ.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Heavy type"));
    return image;
}

QImage drawnInLatoFace(const QString& face)
{
    QFont font(QStringLiteral("Lato"));
    // Qt matches by style name ahead of weight, so this picks the face by name whatever the weight
    // says.
    font.setStyleName(face);
    return drawnInLato(font);
}

TEST(Fonts, heavyIsTheHeavyFaceNotTheBlackOne)
{
    // Guards the comparison below: if both names drew the same face, as when the family is not
    // installed, a match would prove nothing.
    ASSERT_NE(drawnInLatoFace(QStringLiteral("Heavy")), drawnInLatoFace(QStringLiteral("Black")))
        << "the family's two faces differ on screen";
    const QImage heavy = drawnInLato(Fonts::appHeavy(28));
    // The picture is saved only when the variable names a folder, and before the check, so it can
    // be looked at after a failure.
    if (const QByteArray folder = qgetenv("KAVIRO_TEST_PNG_DIR"); !folder.isEmpty())
        heavy.save(QString::fromLocal8Bit(folder) + QStringLiteral("/font-heavy.png"));
    EXPECT_EQ(heavy, drawnInLatoFace(QStringLiteral("Heavy")));
}

} // namespace
} // namespace KaviroUI
