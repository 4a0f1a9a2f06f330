/*
 * Checks that the themable views paint a colour role of the current theme and pick it up again
 * when the theme or their parent changes. The fixture builds a theme manager over a temporary
 * folder, fake application and fake appearance. Each test puts views into a plain widget and
 * judges them by the centre pixel of a grabbed picture, so what counts is the colour painted and
 * not a stored property.
 */
#include "ThemeFakes.h"
#include "ThemeTestSupport.h"

#include <KaviroUI/ThemableViews.h>

#include <Platform/UI/UIPresentationController.h>
#include <Platform/UI/UIView.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace KaviroUI {
namespace {

using namespace Testing;

// The members are built in the order declared: the folder comes first because the defaults and the
// repository take their paths from it, and for the same reason it is removed last.
class ThemableViewsTest : public ::testing::Test {
protected:
    ThemableViewsTest()
    {
        // Made in the constructor's body, when all it is given exists. The appearance is shared
        // with the fixture, so a test can change its style afterwards.
        m_manager = ThemeManager::make(m_defaults, std::make_shared<FakeApplication>(m_log), m_appearance, m_repository);
    }

    // The colour the view paints at its centre.
    static QColor painted(QWidget& view)
    {
        const QImage image = view.grab().toImage();
        return image.pixelColor(image.width() / 2, image.height() / 2);
    }
    // The view is owned by the returned pointer and is also a child of the parent. The caller must
    // declare the parent first, so that the view dies before it and leaves its child list;
    // otherwise the parent would delete the view as well.
    template <class View>
    std::unique_ptr<View> addedView(QWidget& parent)
    {
        auto view = std::make_unique<View>(m_manager);
        view->setParent(&parent);
        view->setGeometry(0, 0, 20, 20);
        return view;
    }

    QTemporaryDir m_root;
    Platform::UserDefaults m_defaults{m_root.path() + QStringLiteral("/defaults.conf")};
    std::shared_ptr<ThemeRepository> m_repository =
        std::make_shared<ThemeRepository>(m_root.path() + QStringLiteral("/Themes"));
    EventLog m_log = std::make_shared<QStringList>();
    std::shared_ptr<FakeAppearance> m_appearance = std::make_shared<FakeAppearance>();
    std::shared_ptr<ThemeManager> m_manager;
};

template <class View>
void expectPaintsRole(const std::shared_ptr<ThemeManager>& manager, QWidget& parent, ColorRole role)
{
    View view(manager);
    EXPECT_EQ(view.geometry(), QRect(0, 0, 0, 0)) << "made with an empty frame";
    view.setParent(&parent);
    view.setGeometry(0, 0, 10, 10);
    const QImage image = view.grab().toImage();
    // Pixel (5, 5) is the middle of the 10 by 10 view. The expected colour is read from the
    // manager's current theme, so this works for whichever theme the caller applied.
    EXPECT_EQ(image.pixelColor(5, 5), manager->theme()->currentTheme().color(role).toQColor()) << colorRoleName(role).toStdString();
}

TEST_F(ThemableViewsTest, eachViewPaintsItsRoleOfTheCurrentTheme)
{
    QWidget window;
    // Midnight's roles differ from one another where Light's may not.
    m_manager->applyTheme(QStringLiteral("kaviro_Midnight"));
    expectPaintsRole<ThemableBackgroundColorView>(m_manager, window, ColorRole::backgroundColor);
    expectPaintsRole<ThemableTableBackgroundColorView>(m_manager, window, ColorRole::staticTableBackground);
    expectPaintsRole<ThemableTableCellBackgroundColorView>(m_manager, window, ColorRole::staticCellBackground);
    expectPaintsRole<ThemableTableCellSelectionBackgroundColorView>(m_manager, window,
                                                                     ColorRole::selectedStaticCellBackground);
}

TEST_F(ThemableViewsTest, theBackgroundFollowsALaterChoiceOfTheme)
{
    QWidget window;
    const auto view = addedView<ThemableBackgroundColorView>(window);
    EXPECT_EQ(painted(*view), Theme::light().backgroundColor().toQColor());
    // Applying goes by identifier, so the theme is registered under that name first.
    m_manager->registerTheme(plainTheme(QStringLiteral("night"), Palette::appDark()));
    m_manager->applyTheme(QStringLiteral("night"));
    EXPECT_EQ(painted(*view), Palette::appDark().toQColor()) << "the light slot's new theme, with no update call";
}

TEST_F(ThemableViewsTest, theSystemsAppearanceChoosesTheSlotWhateverTheWindowsOverride)
{
    m_appearance->style = UserInterfaceStyle::dark;
    QWidget window;
    // The window is forced to light while the system is dark, so the two disagree and the painted
    // colour tells which of them chose the slot.
    Platform::setOverrideUserInterfaceStyle(&window, Platform::UIUserInterfaceStyle::light);
    const auto view = addedView<ThemableTableCellSelectionBackgroundColorView>(window);
    EXPECT_EQ(painted(*view), Theme::dark().selectedStaticCellBackground().toQColor());
}

TEST_F(ThemableViewsTest, aColourSetByHandLastsUntilTheNextMove)
{
    QWidget window, other;
    const auto view = addedView<ThemableBackgroundColorView>(window);
    Platform::setBackgroundColor(view.get(), QColor(Qt::red));
    EXPECT_EQ(painted(*view), QColor(Qt::red));
    // Both ways of setting a colour by hand, the platform's function and the view's own setter,
    // are tried, and each is followed by a change of parent that brings the theme's colour back.
    view->setParent(&other);
    EXPECT_EQ(painted(*view), Theme::light().backgroundColor().toQColor());
    view->setBackgroundColor(DynamicColor::fixed(Palette::green1()));
    EXPECT_EQ(painted(*view), Palette::green1().toQColor());
    // Without a parent the view belongs to its unique pointer alone, and grabbing still paints it.
    view->setParent(nullptr);
    EXPECT_EQ(painted(*view), Theme::light().backgroundColor().toQColor()) << "removal is a move too";
}

} // namespace
} // namespace KaviroUI
