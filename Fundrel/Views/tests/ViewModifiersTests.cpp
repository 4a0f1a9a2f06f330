/*
 * Checks the conditional modifiers, the hex colours and the visual-effect host through what they
 * leave behind: closure call counts, the branch number on the result and the identity of the
 * wrapped node. Branch 0 stands for the transformed view and branch 1 for the fallback. Counter
 * supplies counted closures, and holds compares nodes, so a test can tell the very same view from
 * one that merely looks alike.
 */
#include <Fundrel/ViewModifiers.h>
#include <Fundrel/VisualEffectView.h>

#include <Platform/SystemVersion.h>
#include <Platform/Views/ImageRenderer.h>

#include <gtest/gtest.h>

namespace Views = Platform::Views;
using Fundrel::View;

namespace {

// Counts the runs of its closure, which hands back a fixed view whose node can be looked for
// later. The closure captures this, so the Counter must stay in place and outlive every call.
struct Counter {
    int calls = 0;
    View result = Views::Color(Qt::red);
    Fundrel::ViewTransform transform() {
        return [this](View) { ++calls; return result; };
    }
};

// Compares node pointers, not appearance, so it relies on copies of a View sharing one node. A
// view that wraps nothing gives false.
bool holds(const View& outer, const View& inner) {
    auto content = outer.wrappedContent();
    return content && content->nodePointer() == inner.nodePointer();
}

TEST(ViewModifiers, if_calls_the_transform_only_when_true_and_marks_the_branch) {
    const View base = Views::Text(QStringLiteral("x"));
    Counter yes, no;
    const View taken = Fundrel::if_(base, true, yes.transform());
    const View kept = Fundrel::if_(base, false, no.transform());
    EXPECT_EQ(yes.calls, 1);
    EXPECT_EQ(no.calls, 0);
    EXPECT_EQ(taken.conditionalBranch(), 0);
    EXPECT_EQ(kept.conditionalBranch(), 1);
    EXPECT_TRUE(holds(taken, yes.result));
    EXPECT_TRUE(holds(kept, base));
}

TEST(ViewModifiers, if_else_calls_exactly_one_closure_once) {
    for (bool condition : {true, false}) {
        Counter then, otherwise;
        const View result = Fundrel::if_(Views::EmptyView(), condition, then.transform(), otherwise.transform());
        EXPECT_EQ(then.calls, condition ? 1 : 0);
        EXPECT_EQ(otherwise.calls, condition ? 0 : 1);
        EXPECT_EQ(result.conditionalBranch(), condition ? 0 : 1);
    }
}

TEST(ViewModifiers, apply_keeps_the_view_when_the_closure_gives_nothing_or_an_empty_view) {
    const View base = Views::Text(QStringLiteral("x"));
    const View other = Views::Color(Qt::blue);
    // The answer is what the closure returns, and the branch tells which view must survive: 0 for
    // the closure's, 1 for the base.
    struct Case { const char* name; std::optional<View> answer; int branch; };
    const Case cases[] = {{"nothing", std::nullopt, 1}, {"empty", Views::EmptyView(), 1}, {"view", other, 0}};
    for (const Case& c : cases) {
        int calls = 0;
        const View result = Fundrel::apply(base, [&](View) { ++calls; return c.answer; });
        EXPECT_EQ(calls, 1) << c.name;
        EXPECT_EQ(result.conditionalBranch(), c.branch) << c.name;
        EXPECT_TRUE(holds(result, c.branch == 0 ? other : base)) << c.name;
    }
}

TEST(ViewModifiers, version_gates_follow_the_system_version) {
    struct Case { int major; bool os26; bool below16; };
    // 15 lies below both gates, 16 sits exactly on the older gate and must already count as
    // reached, 18 lies between the two, and 26 sits exactly on the newer one.
    for (const Case c : {Case{15, false, true}, Case{16, false, false}, Case{18, false, false}, Case{26, true, false}}) {
        Platform::SystemVersion::Override version({c.major, 0});
        Counter modern, fallback, old;
        const View gated = Fundrel::ifOS26Available(Views::EmptyView(), modern.transform(), fallback.transform());
        EXPECT_EQ(modern.calls, c.os26 ? 1 : 0) << c.major;
        EXPECT_EQ(fallback.calls, c.os26 ? 0 : 1) << c.major;
        EXPECT_EQ(gated.conditionalBranch(), c.os26 ? 0 : 1);
        // Checked for the new branch only, because the fallback is wrapped without type erasure.
        if (c.os26) {
            EXPECT_TRUE(gated.wrappedContent()->isTypeErased());
        }

        const View legacy = Fundrel::ifNotIOS16(Views::EmptyView(), old.transform());
        EXPECT_EQ(old.calls, c.below16 ? 1 : 0) << c.major;
        EXPECT_EQ(legacy.conditionalBranch(), c.below16 ? 0 : 1);
        // The reverse of the gate above: here the untouched view is the erased one, and the
        // transformed view is not.
        if (!c.below16) {
            EXPECT_TRUE(legacy.wrappedContent()->isTypeErased());
        }
    }
}

TEST(ViewModifiers, ifMac_always_applies_without_a_wrapper) {
    Counter mac;
    const View result = Fundrel::ifMac(Views::EmptyView(), mac.transform());
    EXPECT_EQ(mac.calls, 1);
    // The closure's own node comes back, which a wrapper around it would hide.
    EXPECT_EQ(result.nodePointer(), mac.result.nodePointer());
    EXPECT_FALSE(result.conditionalBranch());
}

TEST(DeclarativeColor, hex_text_makes_the_colour_of_the_hex_reader) {
    const auto view = Fundrel::Color(QStringLiteral(" #FF8800\n"));
    ASSERT_TRUE(view);
    Views::ImageRenderer renderer(*view);
    // FF, 88 and 00 read as 255, 136 and 0, despite the space before the text and the line break
    // after it.
    EXPECT_EQ(renderer.render({2, 2}).pixel(1, 1), qRgb(255, 136, 0));
    EXPECT_FALSE(Fundrel::Color(QStringLiteral("G00000")));
    // Three digits are not doubled: F80 is 0x000F80, so red is 0, green 0x0F = 15 and blue 0x80 =
    // 128.
    EXPECT_EQ(Fundrel::ColorStyle(QStringLiteral("#F80"))->colorValue(), QColor(0, 15, 128));
}

TEST(VisualEffectView, hosts_a_view_without_effect_that_takes_the_value_on_update) {
    const Fundrel::VisualEffectView none(std::nullopt);
    auto hosted = none.makeUIView();
    EXPECT_FALSE(hosted->effect());
    const Fundrel::VisualEffectView blur(Fundrel::UIVisualEffect{});
    blur.updateUIView(*hosted);
    EXPECT_EQ(hosted->effect(), Fundrel::UIVisualEffect{});
    // An update without an effect must clear the earlier blur, not leave it standing.
    none.updateUIView(*hosted);
    EXPECT_FALSE(hosted->effect());
}

} // namespace
