/*
 * Checks how appearance reaches a view: style and size class come from its window and the
 * application-wide source, custom traits from the scene connected to the window, and bar colours
 * and fonts from the navigation controller. Each test reads the result from an inner view or from
 * the bar's own widgets, changes one setting and reads again. Clearing a setting must bring back
 * what lay beneath it.
 */
#include <Platform/UI/UIImageView.h>
#include <Platform/UI/UINavigationController.h>
#include <Platform/UI/UIPresentationController.h>
#include <Platform/UI/UIView.h>
#include <Platform/UI/UIWindowScene.h>

#include <QLabel>

#include <gtest/gtest.h>

using namespace Platform;

TEST(Appearance, WindowsOverrideTheSourceAndCompactnessFollowsTheWidth) {
    // Setting a source returns the one it replaces, which is put back at the end because the
    // source is shared beyond this test.
    const AppearanceSource previous = setAppearanceSource([] { return UIUserInterfaceStyle::dark; });
    QWidget window;
    auto* inner = new QWidget(&window);
    window.resize(800, 600);
    EXPECT_EQ(UITraitCollection::of(inner).userInterfaceStyle, UIUserInterfaceStyle::dark);
    EXPECT_EQ(UITraitCollection::of(inner).horizontalSizeClass, UIUserInterfaceSizeClass::regular);
    setOverrideUserInterfaceStyle(&window, UIUserInterfaceStyle::light);
    EXPECT_EQ(UITraitCollection::of(inner).userInterfaceStyle, UIUserInterfaceStyle::light);
    // Unspecified lifts the override, so the dark style of the source shows again.
    setOverrideUserInterfaceStyle(&window, UIUserInterfaceStyle::unspecified);
    EXPECT_EQ(UITraitCollection::of(inner).userInterfaceStyle, UIUserInterfaceStyle::dark);
    // The inner widget is never resized, so the change from regular at 800 to compact at 599
    // follows the window's width.
    window.resize(599, 600);
    EXPECT_EQ(UITraitCollection::of(inner).horizontalSizeClass, UIUserInterfaceSizeClass::compact);
    setAppearanceSource(previous);
}

TEST(Appearance, ViewsCarryTheTraitOverridesOfTheirScene) {
    QWidget window;
    auto* inner = new QWidget(&window);
    EXPECT_FALSE(UITraitCollection::of(inner).customTrait("ThemeTrait").isValid()) << "no scene yet";
    const auto scene = UIApplication::shared().connectScene(&window);
    scene->setTraitOverride("ThemeTrait", QStringLiteral("a:b"));
    EXPECT_EQ(UITraitCollection::of(inner).customTrait("ThemeTrait").toString(), "a:b");
    EXPECT_FALSE(UITraitCollection::of(inner).customTrait("Other").isValid());
    // An invalid value removes the entry instead of storing an empty one, as the scene's empty
    // list confirms.
    scene->setTraitOverride("ThemeTrait", QVariant());
    EXPECT_TRUE(scene->traitOverrides().empty());
    EXPECT_FALSE(UITraitCollection::of(inner).customTrait("ThemeTrait").isValid());
}

TEST(Appearance, NavigationBarsTakeTheirAppearance) {
    auto root = std::make_shared<UIViewController>();
    root->setTitle("Library");
    auto navigation = UINavigationController::withRoot(root);
    // The values are background, title colour, tint and an optional title font.
    navigation->setStandardAppearance({QColor(Qt::black), QColor(Qt::white), QColor(Qt::yellow), std::nullopt});
    QWidget* bar = navigation->navigationBar();
    EXPECT_EQ(backgroundColor(bar), QColor(Qt::black));
    EXPECT_EQ(tintColor(bar), QColor(Qt::yellow));
    auto* title = bar->findChild<QLabel*>();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Library");
    EXPECT_EQ(title->palette().color(QPalette::WindowText), QColor(Qt::white));
    // Kept before a custom font is set, to tell a real return to the bar's font from merely
    // keeping the last one.
    const QFont barFont = title->font();
    QFont light(QStringLiteral("DejaVu Sans"));
    light.setPixelSize(31);
    navigation->setStandardAppearance({QColor(Qt::black), QColor(Qt::white), QColor(Qt::yellow), light});
    EXPECT_EQ(title->font().pixelSize(), 31) << "the appearance's title font";
    navigation->setStandardAppearance({QColor(Qt::black), QColor(Qt::white), QColor(Qt::yellow), std::nullopt});
    EXPECT_EQ(title->font(), barFont) << "without one the bar's own";

    root->navigationItem().setTitle("Shelf");
    EXPECT_EQ(title->text(), "Shelf") << "the item's title wins";
    auto done = std::make_shared<UIBarButtonItem>(UIBarButtonItem::SystemItem::done, [] {});
    root->navigationItem().setRightBarButtonItems({done});
    ASSERT_NE(done->view(), nullptr);
    // The button sits in a container inside the bar, hence the two steps up.
    EXPECT_EQ(done->view()->parentWidget()->parentWidget(), bar);
}
