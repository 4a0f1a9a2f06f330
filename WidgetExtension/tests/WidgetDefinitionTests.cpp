/*
 * Checks how stored parameters become widget settings, how the family and the system version
 * select views and definitions, and how covers, text colours and percentages are worked out.
 * Settings flow one way: an intent is wrapped in a ConfigurableWidgetView, whose entry view then
 * chooses a view for each family. Returned values are compared directly where possible, and
 * layouts or single pixels are read where a result only shows once drawn. Tests that depend on the
 * system version set a local override first and build the widget while it is in scope.
 */
#include <Lumetta/CoverImage.h>
#include <Lumetta/EntryView.h>
#include <Lumetta/Widgets.h>

#include "Strings.h"

#include <Platform/SystemVersion.h>
#include <Platform/Views/Layout.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <limits>

using namespace Lumetta;
using Platform::Widget::WidgetFamily;
using Configuration = ReadingNowEntry::Configuration;

namespace {

// The id doubles as the title and the stem of the file name, so comics made here differ only by
// id.
ComicWidgetInfo comic(const QString& id) { return {id, id + QStringLiteral(".cbz"), QUrl(QStringLiteral("file:///x")), id, 0.5}; }

TEST(ConfigurationIntent, defaults_parameters_and_summary) {
    const ReadingNowWidgetConfigurationIntent intent;
    EXPECT_EQ(intent.widgetStyle(), WidgetStyle::comicBook);
    EXPECT_TRUE(intent.showMultiple);
    EXPECT_EQ(intent.widgetBackground(), WidgetBackground::blurredCover);
    EXPECT_TRUE(intent.titleShown() && intent.progressShown());
    EXPECT_EQ(intent.parameterSummary().sentence, QStringLiteral("Style: Comic Book"));
    // The comic book style lists these two parameters in this order; the classic style below lists
    // none, because the summary depends on the style.
    EXPECT_EQ(intent.parameterSummary().parameters, (QStringList{QStringLiteral("showMultiple"), QStringLiteral("background")}));

    // Parameters arrive as a map of names to loose values: text for the style and background, a
    // bool for showMultiple.
    auto classic = ReadingNowWidgetConfigurationIntent::fromParameters(
        {{QStringLiteral("style"), QStringLiteral("classicFit")}, {QStringLiteral("background"), QStringLiteral("solid")},
         {QStringLiteral("showMultiple"), false}});
    EXPECT_EQ(classic.parameterSummary().sentence, QStringLiteral("Style: Classic Fit"));
    EXPECT_TRUE(classic.parameterSummary().parameters.isEmpty());
    EXPECT_EQ(classic.widgetBackground(), WidgetBackground::solid); // kept, only not summarised
    EXPECT_FALSE(classic.showMultiple);

    // Both switches are optional. With no stored value the entry view must still come out with
    // title and progress shown, so unset means on, not off.
    classic.showTitle.reset();
    classic.showProgress.reset();
    const ReadingNowWidgetEntryView view = ConfigurableWidgetView{{{}, Configuration::empty(), classic}}.entryView();
    EXPECT_TRUE(view.showTitle && view.showProgress);
    EXPECT_EQ(view.style, WidgetStyle::classicFit);
    EXPECT_EQ(view.background, WidgetBackground::solid);
}

// Raw values match by exact case: a capital C in "ComicBook" or a small f in "classicfit" yields
// no value rather than the nearest style.
TEST(ConfigurationIntent, raw_values_are_exact) {
    EXPECT_EQ(WidgetStyleAppEnum::fromRawValue(QStringLiteral("comicBook")), WidgetStyleAppEnum{WidgetStyle::comicBook});
    EXPECT_FALSE(WidgetStyleAppEnum::fromRawValue(QStringLiteral("ComicBook")));
    EXPECT_FALSE(widgetStyleFromRawValue(QStringLiteral("classicfit")));
    EXPECT_FALSE(WidgetBackgroundAppEnum::fromRawValue(QStringLiteral("Solid")));
    EXPECT_EQ(WidgetStyleAppEnum{WidgetStyle::classicFill}.displayRepresentation().subtitle, QStringLiteral("Fill widget space (default)"));
    EXPECT_EQ(WidgetBackgroundAppEnum::typeDisplayName(), QStringLiteral("Background Style"));
    EXPECT_EQ(WidgetStyleAppEnum::allCases().size(), 3u);
    // Malformed stored values keep the defaults.
    const auto intent = ReadingNowWidgetConfigurationIntent::fromParameters({{QStringLiteral("style"), QStringLiteral("x")},
                                                                            {QStringLiteral("showMultiple"), QStringLiteral("no")}});
    // Here "x" names no style and "no" is text, not a bool, so the style stays comicBook and
    // showMultiple stays true instead of turning false.
    EXPECT_EQ(intent, ReadingNowWidgetConfigurationIntent{});
}

// choose() returns the view's name with the settings handed to it, and an empty optional means
// that the setting is not passed on. This lets the routing be checked without drawing anything.
TEST(EntryViewDispatch, each_family_gets_its_view_and_settings) {
    const ReadingNowWidgetEntryView view{Configuration::comic(comic(QStringLiteral("a"))), WidgetStyle::classicFit, false, true, false,
                                         WidgetBackground::solid};
    // `multiplePassed` records whether showMultiple is handed over at all, not its value; only the
    // medium and large views receive it.
    struct Case { WidgetFamily family; const char* name; bool multiplePassed; std::optional<WidgetBackground> background; };
    const Case cases[] = {
        {WidgetFamily::systemSmall, "ReadingNowWidgetSmall", false, WidgetBackground::solid},
        {WidgetFamily::systemMedium, "ReadingNowWidgetMedium", true, WidgetBackground::solid},
        {WidgetFamily::systemLarge, "ReadingNowWidgetLarge", true, WidgetBackground::solid},
        {WidgetFamily::systemExtraLarge, "ReadingNowWidgetSmall", false, WidgetBackground::blurredCover},
        {WidgetFamily::accessoryCircular, "ReadingNowWidgetLockScreen", false, std::nullopt},
        {WidgetFamily::accessoryRectangular, "ReadingNowWidgetLockScreen", false, std::nullopt},
    };
    for (const Case& c : cases) {
        const FamilyViewChoice choice = view.choose(c.family);
        EXPECT_EQ(choice.viewName, QString::fromLatin1(c.name));
        EXPECT_EQ(choice.showMultiple.has_value(), c.multiplePassed) << c.name;
        EXPECT_EQ(choice.background, c.background) << c.name;
        const bool lockScreen = choice.viewName == QStringLiteral("ReadingNowWidgetLockScreen");
        // Only the lock screen view has a character limit, 20, and it gets no style, so the chosen
        // style has no effect on the accessory families.
        EXPECT_EQ(choice.maxChars, lockScreen ? std::optional<int>(20) : std::nullopt);
        EXPECT_EQ(choice.style.has_value(), !lockScreen);
    }
    // The body draws the view of the family in the environment.
    const auto layout = Platform::Views::layout(Platform::Widget::withWidgetFamily(view.body(), WidgetFamily::systemMedium), {338, 158});
    EXPECT_TRUE(layout.find(QStringLiteral("ReadingNowWidgetMedium")));
    // The classicFit style set above must also reach the medium view, which then lays out its
    // classic variant.
    EXPECT_TRUE(layout.find(QStringLiteral("ClassicMediumWidgetView")));
}

// Three versions cover three sets of features. Version 18 is configurable with a removable
// background, 17 has a fixed description and a background marked as not removable, and 16 leaves
// the removable flag unset and keeps the content margins.
TEST(WidgetDefinitions, version_branches) {
    // `removable` has three states: unset on 16 is different from false on 17, so the comparison
    // below must stay between optionals.
    struct Case { int version; bool configurable; const char* description; std::optional<bool> removable; bool marginsOff; };
    const Case cases[] = {
        {18, true, "Customizable reading widget with multiple layout options", true, true},
        {17, false, "Shows your recently read comics", false, true},
        {16, false, "Shows your recently read comics", std::nullopt, false},
    };
    for (const Case& c : cases) {
        // The override is local to the loop body, so the widget has to be built after it and
        // within the same pass.
        Platform::SystemVersion::Override version({c.version, 0});
        const auto widget = ReadingNowWidget();
        EXPECT_EQ(widget.kind, QStringLiteral("ReadingNowWidget"));
        EXPECT_EQ(widget.displayName, QStringLiteral("Reading Now"));
        EXPECT_EQ(widget.configurable, c.configurable) << c.version;
        EXPECT_EQ(widget.description, QString::fromLatin1(c.description)) << c.version;
        EXPECT_EQ(widget.containerBackgroundRemovable, c.removable) << c.version;
        EXPECT_EQ(widget.contentMarginsDisabled, c.marginsOff) << c.version;
        EXPECT_EQ(widget.supportedFamilies.size(), 5u);
    }
    const auto bundle = KaviroWidgets();
    ASSERT_EQ(bundle.widgets.size(), 3u);
    // The order of the widgets in the bundle is checked as well as their kinds.
    EXPECT_EQ(bundle.widgets[0].kind, QStringLiteral("ReadingNowWidget"));
    EXPECT_EQ(bundle.widgets[1].kind, QStringLiteral("AppIconWidget"));
    EXPECT_EQ(bundle.widgets[2].kind, QStringLiteral("ReadingNowWidgetAspectFit"));
    EXPECT_EQ(bundle.widgets[2].displayName, QStringLiteral("Reading Now (Fit) - Deprecated"));
    EXPECT_EQ(bundle.widgets[2].supportedFamilies, (std::vector<WidgetFamily>{WidgetFamily::systemSmall, WidgetFamily::systemLarge}));
}

TEST(WidgetDefinitions, whole_widget_link_is_the_first_comic) {
    // The slash in the id "a/1" becomes %2F, so the id stays a single path segment and cannot be
    // read as two.
    EXPECT_EQ(widgetURL(Configuration::multiple({comic(QStringLiteral("a/1")), comic(QStringLiteral("b"))})),
              QUrl(QStringLiteral("widget-deeplink:///a%2F1")));
    EXPECT_EQ(widgetURL(Configuration::comic(comic(QStringLiteral("b")))), QUrl(QStringLiteral("widget-deeplink:///b")));
    EXPECT_FALSE(widgetURL(Configuration::empty()));
    // A multiple configuration without comics gives no link, just like the empty one, so the first
    // comic must not be read before checking that there is one.
    EXPECT_FALSE(widgetURL(Configuration::multiple({})));
}

TEST(AppIconWidget, empty_timeline_and_strings) {
    Platform::Widget::Timeline<EmptyProvider::Empty> timeline;
    // The timeline is read right after this call, so the provider must run the callback before
    // getTimeline returns; a later call would also write to a local that is gone.
    EmptyProvider().getTimeline([&](auto t) { timeline = t; });
    ASSERT_EQ(timeline.entries.size(), 1u);
    // The reload time is counted from the entry's own date, 60 seconds on, and not from the moment
    // of the check.
    EXPECT_EQ(timeline.policy, Platform::Widget::ReloadPolicy::after(timeline.entries.front().date.addSecs(60)));
    const auto widget = AppIconWidget();
    EXPECT_EQ(widget.supportedFamilies, std::vector<WidgetFamily>{WidgetFamily::accessoryCircular});
    EXPECT_EQ(widget.displayName, QStringLiteral("App Icon"));
    EXPECT_EQ(widget.description, QStringLiteral("Use it to open Kaviro app"));
    EXPECT_EQ(readingNowEmpty(), QStringLiteral("Open Kaviro and start reading."));
    // A key with no translation returns the fallback text, and that text is still treated as a
    // format: the doubled percent sign comes out as one.
    EXPECT_EQ(localized(QStringLiteral("Test.Missing"), QStringLiteral("100%% sure")), QStringLiteral("100% sure"));
}

TEST(AppIconWidget, icon_view_by_family_and_version) {
    // Builds a new IconView on each call, so calls made after the version override below are drawn
    // under it. The dump is searched for the kinds of node it contains.
    auto drawn = [](WidgetFamily family) {
        const auto layout = Platform::Views::layout(Platform::Widget::withWidgetFamily(IconView(), family), {76, 76});
        return layout.dump();
    };
    EXPECT_TRUE(drawn(WidgetFamily::accessoryCircular).contains(QStringLiteral("namedImage")));
    EXPECT_TRUE(drawn(WidgetFamily::systemSmall).contains(QStringLiteral("text")));
    // Stays in force to the end of the test, so the checks that need the default version must come
    // before it.
    Platform::SystemVersion::Override version({16, 0});
    const QString old = drawn(WidgetFamily::accessoryCircular);
    EXPECT_FALSE(old.contains(QStringLiteral("namedImage")));
    EXPECT_FALSE(old.contains(QStringLiteral("text")));
    EXPECT_FALSE(AppIconWidget().containerBackgroundRemovable.has_value());
}

// The target area is three times width by height of the family, with the cover's proportions kept.
// For 158 by 158 that is 74892, and a 2:3 cover gets a width of sqrt(74892 * 2 / 3) = 223.45 and a
// height of 335.17.
TEST(CoverLoading, scales_to_three_times_the_family_area_and_falls_back_to_the_placeholder) {
    // The pixels are left unset, since only the size is checked.
    const Platform::Image tall(QImage(1000, 1500, QImage::Format_RGB32));
    const auto small = scaledToTargetSize(tall, {158, 158});
    EXPECT_NEAR(small.size().width(), 223.45, 0.01);
    EXPECT_NEAR(small.size().height(), 335.17, 0.01);
    // Small images are enlarged too: 100 by 100 grows to sqrt(3 * 400 * 400) = 692.82 on each
    // side.
    const auto large = scaledToTargetSize(Platform::Image(QImage(100, 100, QImage::Format_RGB32)), {400, 400});
    EXPECT_NEAR(large.size().width(), 692.82, 0.01);

    QTemporaryDir dir;
    QImage red(30, 45, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(dir.filePath(QStringLiteral("c.png"))));
    auto cover = [&](const QString& url) { return coverImage({QStringLiteral("i"), {}, QUrl(url), {}, 0}, WidgetFamily::systemSmall); };
    const auto fromFile = cover(QUrl::fromLocalFile(dir.filePath(QStringLiteral("c.png"))).toString());
    EXPECT_EQ(fromFile.image().pixel(fromFile.image().width() / 2, 2), qRgb(255, 0, 0));
    const auto placeholder = cover(QStringLiteral("file:///nowhere/missing.png"));
    // Once decoded, %2F is a slash, so the last part of this path would read as a path that climbs
    // out of its folder; it must give no more than the missing file does.
    const auto traversal = cover(QStringLiteral("file:///x/..%2F..%2Fetc%2Fpasswd"));
    const auto unsupported = cover(QStringLiteral("ftp://127.0.0.1:9/c.png"));
    for (const auto& image : {placeholder, traversal, unsupported}) {
        // A cover that cannot be loaded still yields an image of the full target area, and not the
        // red of the file saved above.
        EXPECT_NEAR(image.size().width() * image.size().height(), 3 * 158 * 158, 1.0);
        EXPECT_NE(image.image().pixel(image.image().width() / 2, 2), qRgb(255, 0, 0));
    }
    // Resource names are plain file names only.
    EXPECT_TRUE(bundleImage(QStringLiteral("logo")));
    for (const char* name : {"../logo", "en.lproj/../logo", ".hidden", "/logo", ""}) EXPECT_FALSE(bundleImage(QString::fromLatin1(name))) << name;
    // A cover named like a shipped image is the shipped image, whatever the URL's folder.
    const auto shipped = cover(QStringLiteral("file:///not/there/orla1"));
    EXPECT_GT(qRed(shipped.image().pixel(shipped.image().width() / 2, 4)), 200);
}

TEST(CoverLoading, contrast_and_percentages_are_safe_for_any_number) {
    EXPECT_NEAR(relativeLuminance(Qt::white), 1.0, 1e-9);
    // The two greys lie just either side of a luminance of 0.5, at 0.5029 and 0.4969, so one step
    // in the channel value flips the text colour checked below from black to white.
    EXPECT_NEAR(relativeLuminance(QColor(188, 188, 188)), 0.5029, 1e-4);
    EXPECT_NEAR(relativeLuminance(QColor(187, 187, 187)), 0.4969, 1e-4);
    EXPECT_NEAR(relativeLuminance(Qt::red), 0.2126, 1e-9);
    auto textOn = [](QColor color) {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(color);
        return contrastingTextColor(Platform::Image(image));
    };
    EXPECT_EQ(textOn(QColor(188, 188, 188)).colorValue(), QColor(Qt::black));
    EXPECT_EQ(textOn(QColor(187, 187, 187)).colorValue(), QColor(Qt::white));
    EXPECT_EQ(textOn(Qt::green).colorValue(), QColor(Qt::black));
    EXPECT_EQ(textOn(Qt::red).colorValue(), QColor(Qt::white));
    // An image with no pixels has no luminance to judge, so the result is a hierarchical style
    // instead of black or white.
    EXPECT_EQ(contrastingTextColor(Platform::Image()).kind(), Platform::Views::ShapeStyle::Kind::hierarchical);
    struct Case { double progress; std::optional<qint64> percent; };
    // Percentages round to the nearest whole number with halves going up, as 0.005 gives 0.5 and
    // then 1, and they are not clamped to 0 through 100. NaN, infinity and results too large for
    // qint64 give no value: 9.3e16 times 100 is 9.3e18, just past the limit of about 9.22e18. The
    // range has to be checked before the conversion, because casting such a double to an integer
    // is undefined.
    const Case cases[] = {{0.426, 43}, {0.995, 100}, {0.004, 0}, {0.005, 1}, {-0.5, -50}, {1.7, 170},
                          {std::nan(""), std::nullopt}, {1e300, std::nullopt}, {-1e300, std::nullopt},
                          {std::numeric_limits<double>::infinity(), std::nullopt}, {9.3e16, std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(progressPercent(c.progress), c.percent) << c.progress;
}

} // namespace
