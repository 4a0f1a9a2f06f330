/*
 * Covers three small interface helpers: replacing entries at one end of a list or stack view, an
 * overlay that lets touches through, and icons that take or refuse a bar's tint. The list tests
 * compare whole results, including the refusal when there are more new entries than places. The
 * stack view test adds ownership, following the replaced widgets until they are destroyed. The
 * other two tests ask which widget a point hits and count the pixels of each colour in a drawn bar
 * button.
 */
#include "UtilitiesUITestSupport.h"

#include <Utilities/ButtonIcons.h>
#include <Utilities/PassthroughView.h>
#include <Utilities/SideReplaceable.h>

#include <Platform/UI/UIStackView.h>
#include <Platform/UI/UIView.h>

#include <gtest/gtest.h>

#include <QPointer>

using namespace Utilities;

TEST(SideReplaceable, ReplacesTheFirstOrLastEntriesAndRefusesTooMany) {
    using List = std::vector<std::string>;
    struct Case { const char* name; List items; bool left; bool accepted; List expected; };
    const List start{"a", "b", "c", "d"};
    // The new entries keep their own order on both sides. With four entries and two new ones, left
    // fills places 0 and 1, and right starts at 4 - 2 = 2. Five entries are refused as a whole:
    // the result is false and the list stays as it was, with no partial replacement.
    for (const Case& c : {
             Case{"left two", {"x", "y"}, true, true, {"x", "y", "c", "d"}},
             Case{"right two", {"x", "y"}, false, true, {"a", "b", "x", "y"}},
             Case{"right all", {"w", "x", "y", "z"}, false, true, {"w", "x", "y", "z"}},
             Case{"left all", {"w", "x", "y", "z"}, true, true, {"w", "x", "y", "z"}},
             Case{"left none", {}, true, true, start},
             Case{"right none", {}, false, true, start},
             Case{"left too many", {"1", "2", "3", "4", "5"}, true, false, start},
             Case{"right too many", {"1", "2", "3", "4", "5"}, false, false, start},
         }) {
        List list = start;
        EXPECT_EQ(c.left ? replaceLeft(list, c.items) : replaceRight(list, c.items), c.accepted) << c.name;
        EXPECT_EQ(list, c.expected) << c.name;
    }
    // The list and the new entries may be different container types, here a QList and a
    // std::vector; 3 - 1 = 2 is the place that changes.
    QList<int> numbers{1, 2, 3};
    EXPECT_TRUE(replaceRight(numbers, std::vector<int>{9}));
    EXPECT_EQ(numbers, (QList<int>{1, 2, 9}));
}

TEST(SideReplaceable, AStackViewsReplacedViewsLeaveTheHierarchy) {
    Platform::UIStackView stack(Platform::UIStackView::Axis::vertical);
    // QPointers turn null when a widget is deleted, which lets the test watch the old views
    // without owning them.
    std::vector<QPointer<QWidget>> old;
    for (int i = 0; i < 4; ++i) {
        auto* view = new QWidget;
        stack.addArrangedSubview(view);
        old.emplace_back(view);
    }
    auto* x = new QWidget;
    auto* y = new QWidget;
    // The result holds the views that were taken out and owns them, so the caller decides how long
    // they live.
    auto replaced = replaceRight(stack, {x, y});
    ASSERT_TRUE(replaced);
    EXPECT_EQ(stack.arrangedSubviews(), (std::vector<QWidget*>{old[0], old[1], x, y}));
    ASSERT_EQ(replaced->size(), 2u);
    EXPECT_EQ(old[2]->parent(), nullptr) << "out of the hierarchy, not only out of the arrangement";
    EXPECT_EQ(old[3]->parent(), nullptr);
    replaced->clear();
    EXPECT_TRUE(old[2].isNull() && old[3].isNull()) << "dropping the replaced views destroys them";

    auto* z = new QWidget;
    // The same widget five times is enough, since the number of views decides the refusal.
    EXPECT_FALSE(replaceLeft(stack, {z, z, z, z, z}));
    EXPECT_EQ(replaceableItemsCount(stack), 4u) << "too many views change nothing";
    // The refused call did not take the widget over, so it is still the test's to delete.
    delete z;
}

TEST(PassthroughView, TouchesOnItsOwnAreaReachWhatLiesBehind) {
    QWidget window;
    Platform::setFrame(&window, QRectF(0, 0, 200, 200));
    auto* behind = new QWidget(&window);
    Platform::setFrame(behind, QRectF(0, 0, 200, 200));
    // Created after its sibling, so it lies on top and covers it completely. An ordinary widget
    // here would be the one hit at (100, 100).
    auto* overlay = new PassthroughView(&window);
    Platform::setFrame(overlay, QRectF(0, 0, 200, 200));
    auto* button = new QWidget(overlay);
    Platform::setFrame(button, QRectF(10, 10, 40, 40));
    window.show();
    EXPECT_EQ(Platform::hitTest(&window, QPointF(100, 100)), behind);
    // The button spans 10 to 50 in both directions, so children of the overlay still receive
    // touches.
    EXPECT_EQ(Platform::hitTest(&window, QPointF(20, 20)), button);
}

TEST(ButtonIcons, TemplatesTakeTheBarsTintAndOriginalsKeepTheirColours) {
    using UtilitiesUITest::barButtonPicture, UtilitiesUITest::pixelsLike;
    // Pictures with no rendering mode of their own, which bars draw as templates.
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QImage blue = red;
    blue.fill(Qt::blue);
    // Differs from red and blue, so a pixel shows whether it was tinted or kept its own colour.
    const QColor tint(0, 160, 0);
    // One picture serves both states here, while original() takes a separate one for each.
    const auto unique = ButtonIcons::uniqueTemplate(Platform::Image(red));
    const auto original = ButtonIcons::original(Platform::Image(red), Platform::Image(blue));
    const struct { const char* name; ButtonIcons::Icon icon; QColor drawn; } table[] = {
        {"template, selected", unique.selected, tint},
        {"template, unselected", unique.unselected, tint},
        {"original, selected", original.selected, QColor(Qt::red)},
        {"original, unselected", original.unselected, QColor(Qt::blue)},
    };
    for (const auto& row : table) {
        const QImage picture = barButtonPicture(row.icon.image(), tint);
        // The row name becomes part of the file name: "template, selected" is saved as
        // button-icon-template-selected.png.
        if (const QByteArray folder = qgetenv("UTILITIES_UI_PNG_DIR"); !folder.isEmpty())
            picture.save(QString::fromLocal8Bit(folder) + "/button-icon-" + QString(row.name).replace(", ", "-") + ".png");
        // The pictures are opaque squares of 16 by 16, so all 256 pixels have to appear in the
        // expected colour, unscaled and unblended.
        EXPECT_EQ(pixelsLike(picture, row.drawn), 16 * 16) << row.name;
        // The two colours that do not belong to the row must be absent; the row's own colour is
        // skipped.
        for (const QColor other : {tint, QColor(Qt::red), QColor(Qt::blue)}) {
            if (other != row.drawn) {
                EXPECT_EQ(pixelsLike(picture, other), 0) << row.name;
            }
        }
    }
}
