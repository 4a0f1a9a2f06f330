/*
 * Checks the small helpers of the reader against fixed inputs: clock text, colour text, image
 * tinting, bundled resources, delayed calls and configuration defaults. The tests share no
 * fixture, so each builds what it needs and can run by itself. The text parsers are driven from
 * tables, and a failing row prints its input or name. Two tests depend on order: stdout capture
 * has to surround the parse, and the fake clock may advance only once the delayed call has been
 * registered.
 */
#include <zEREZed/ClockValue.h>
#include <zEREZed/ColorText.h>
#include <zEREZed/Delay.h>
#include <zEREZed/ImageTinting.h>
#include <zEREZed/ModuleBundle.h>
#include <zEREZed/ReaderConfiguration.h>

#include <Platform/Concurrency/TestClock.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

using namespace zEREZed;

TEST(ClockValue, ReadsClockValuesAndTimeCounts) {
    // Three fields count as hours, minutes and seconds, so "1:02:03" is 3600 + 120 + 3 = 3723.
    // Minutes and seconds have to stay below 60, while hours have no such limit, as "25:00:00"
    // shows. White space around the text is accepted, but not between number and unit. Text that
    // cannot be read gives 0, which a caller cannot tell apart from a real zero.
    const std::pair<const char*, double> cases[] = {
        {"0:00:05.500", 5.5}, {"1:02:03", 3723},   {"02:03.500", 123.5}, {"12.345", 12.345},
        {"2:03", 123},        {" 500ms\t", 0.5},   {"1.5h", 5400},       {"2.5min", 150},
        {"5s", 5},            {"5", 5},            {"123.4", 123.4},     {"2.5ms", 0.0025},
        {"25:00:00", 90000},  {"0:00:01.2345", 1.2345},
        {"", 0},              {"0:99:00", 0},      {"1:60", 0},          {"5 s", 0},
        {"-5s", 0},           {"5sec", 0},         {".5s", 0},           {"1:2:3:4", 0},
    };
    for (const auto& [text, seconds] : cases) {
        EXPECT_DOUBLE_EQ(clockValueToSeconds(QString::fromUtf8(text)), seconds) << text;
    }
}

TEST(ColorText, ReadsTheFourDigitLayoutsWithAlphaLast) {
    // The floats can be compared exactly because QColor keeps 16 bits a channel, and 65535 is
    // divisible by both 15 and 255. A digit such as 8/15 is stored as 34952/65535 with nothing
    // lost.
    auto rgba = [](const QColor& c) { return std::array<float, 4>{c.redF(), c.greenF(), c.blueF(), c.alphaF()}; };
    EXPECT_EQ(rgba(colorFromRGBA("#FFF")), (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_EQ(rgba(colorFromRGBA("#F008")), (std::array<float, 4>{1, 0, 0, 8.f / 15}));
    EXPECT_EQ(rgba(colorFromRGBA("#6ACC50")), (std::array<float, 4>{0x6A / 255.f, 0xCC / 255.f, 0x50 / 255.f, 1}));
    EXPECT_EQ(rgba(colorFromRGBA("#FF000080")), (std::array<float, 4>{1, 0, 0, 0x80 / 255.f}));
    // The hex scan stops at the first character that is no digit and keeps what it has read. Here
    // that is 0x12, which the six-digit layout then takes as the lowest byte, blue. Compare
    // "#GG0000" in the next test, where no digit is read at all.
    EXPECT_EQ(rgba(colorFromRGBA("#12zz45")), (std::array<float, 4>{0, 0, 0x12 / 255.f, 1}));
}

TEST(ColorText, BadTextGivesBlackAndItsMessage) {
    const std::pair<const char*, const char*> cases[] = {
        {"#12345", "Invalid RGB string, number of characters after '#' should be either 3, 4, 6 or 8"},
        {"FF0000", "Invalid RGB string, missing '#' as prefix"},
        {"#GG0000", "Scan hex error\n"},
    };
    // The capture has to begin before the parse, and reading it also ends it, so the next row can
    // start a new one. The messages are compared whole, including the line break that only the
    // scan error has.
    for (const auto& [text, message] : cases) {
        ::testing::internal::CaptureStdout();
        const QColor color = colorFromRGBA(QString::fromUtf8(text));
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), message);
        EXPECT_EQ(color, QColor(Qt::black));
    }
}

TEST(ColorText, HexTextAndHighlightColour) {
    EXPECT_EQ(hexString(Qt::white, false), "#FFFFFF");
    // Channels are cut down, not rounded: 0.5 * 255 = 127.5 becomes 127, which is 7F. The alpha
    // below follows the same rule.
    EXPECT_EQ(hexString(QColor::fromRgbF(0.5f, 0, 0, 1), false), "#7F0000");
    EXPECT_EQ(hexString(QColor::fromRgbF(0, 0, 0, 0.5f), true), "#0000007F");
    // An invalid QColor is expected as fully transparent black, not as an opaque colour or an
    // empty string.
    EXPECT_EQ(hexString(QColor(), true), "#00000000");
    // Hue and alpha are carried over, while saturation becomes 0.3 and brightness 1. The
    // tolerances leave room for the rounding of colour storage and of the conversion to HSV.
    const QColor light = highlightColor(QColor::fromRgbF(1, 0, 0, 0.5f));
    EXPECT_NEAR(light.hsvSaturationF(), 0.3, 0.01);
    EXPECT_NEAR(light.valueF(), 1.0, 0.01);
    EXPECT_EQ(light.hsvHue(), 0);
    EXPECT_NEAR(light.alphaF(), 0.5, 0.01);
}

TEST(ImageTinting, GivesASilhouetteOfTheColour) {
    // One opaque pixel on a transparent ground is enough to show both halves of the rule: blue
    // turns green where the source is opaque, and the transparent corner stays transparent. The
    // source is cleared first because a new QImage holds uninitialised pixels.
    QImage source(4, 2, QImage::Format_ARGB32);
    source.fill(Qt::transparent);
    source.setPixelColor(1, 1, Qt::blue);
    const auto result = tinted(Platform::Image(source, 2.0), Qt::green);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->scale(), 2.0);
    EXPECT_EQ(result->image().pixelColor(1, 1), QColor(Qt::green));
    EXPECT_EQ(result->image().pixelColor(0, 0).alpha(), 0);
    // An image with neither bitmap nor size has nothing to tint, so the result is empty.
    EXPECT_FALSE(tinted(Platform::Image(), Qt::green));

    // A size but no bitmap: the whole rectangle takes the colour.
    const auto filled = tinted(Platform::Image(QImage(), QSizeF(3, 2)), Qt::green);
    // These are ASSERTs because the lines after them dereference the result and read pixels up to
    // (2, 1).
    ASSERT_TRUE(filled);
    EXPECT_EQ(filled->size(), QSizeF(3, 2));
    ASSERT_EQ(filled->pixelSize(), QSize(3, 2));
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(filled->image().pixelColor(x, y), QColor(Qt::green)) << x << "," << y;
        }
    }
}

TEST(ModuleBundle, HoldsThePageScriptStyleSheetAndIcons) {
    // The first pair is written out so that the element type of the list can be deduced; the
    // others then convert to it.
    for (const auto& [name, extension] : {std::pair{"Bridge", "js"}, {"Style", "css"},
                                          {"icon-navbar-close", "png"}, {"icon-logo", "png"}}) {
        EXPECT_TRUE(moduleBundle().pathForResource(QString::fromUtf8(name), QString::fromUtf8(extension))) << name;
    }
}

TEST(Delay, RunsTheClosureOnTheMainThreadAfterTheDelay) {
    // The test clock stands in for real time, so it exists before the delay is requested.
    Platform::Testing::TestClock clock;
    int runs = 0;
    bool onMainThread = false;
    // The delay is requested from another thread to show that the closure still runs on the
    // application's thread. The closure writes to locals of this test by reference, so it has to
    // run before the test returns.
    std::thread caller([&] {
        delay(0.0495, [&] {
            ++runs;
            onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        });
    });
    // Without the join the clock could advance before the delay had been requested.
    caller.join();
    clock.advance(std::chrono::microseconds(49999)); // the delay is rounded up to 50 ms
    EXPECT_EQ(runs, 0);
    // This microsecond completes the 50 ms. The checks follow at once, so the closure has to run
    // inside advance().
    clock.advance(std::chrono::microseconds(1));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(onMainThread);
}

TEST(ReaderConfiguration, StartsWithItsDefaults) {
    ReaderConfiguration plain(std::nullopt, true);
    EXPECT_FALSE(plain.identifier);
    EXPECT_TRUE(plain.webViewCanBeInspectable());
    // The tint and the selected menu text start out equal, so the hex check on the next line pins
    // both of them. The night backgrounds below are paired in the same way.
    EXPECT_EQ(plain.tintColor, plain.menuTextColorSelected);
    EXPECT_EQ(hexString(plain.tintColor, false), "#6ACC50");
    EXPECT_EQ(plain.nightModeNavBackground, plain.nightModeBackground);
    EXPECT_EQ(hexString(plain.nightModeBackground, false), "#131313");
    EXPECT_EQ(plain.menuBackgroundColor, QColor(Qt::white));
    EXPECT_EQ(plain.daysModeNavBackground, QColor(Qt::white));
    EXPECT_EQ(plain.scrollDirection, ScrollDirection::defaultVertical);
    EXPECT_EQ(plain.localizedHighlightsDateFormat, "MMM dd, YYYY | HH:mm");
    EXPECT_EQ(plain.localizedReaderLessThanOneMinute, "Less than a minute");
    EXPECT_EQ(plain.asyncRenderingRetries, 1);
    // The size is asserted because the next line indexes the list. That line compares only the end
    // of the path, since the folder holding the bundle depends on where the program is built or
    // installed.
    ASSERT_EQ(plain.jsFilePaths.size(), 1);
    EXPECT_TRUE(plain.jsFilePaths[0].endsWith(QStringLiteral("zEREZed_zEREZed.bundle/Bridge.js")));
    EXPECT_TRUE(QFileInfo::exists(plain.cssFilePaths.value(0)));
    EXPECT_TRUE(plain.quoteCustomLogoImage);

    ReaderConfiguration named(QStringLiteral("b1"), false);
    EXPECT_EQ(named.identifier, QStringLiteral("b1"));
    EXPECT_FALSE(named.webViewCanBeInspectable());
}

TEST(ReaderConfiguration, MediaOverlayColourTakesTheTintOnFirstReadOnly) {
    ReaderConfiguration configuration(std::nullopt, false);
    configuration.tintColor = Qt::red;
    // The first read stores the tint of that moment, so the later change to blue no longer reaches
    // the overlay colour.
    EXPECT_EQ(configuration.mediaOverlayColor(), QColor(Qt::red));
    configuration.tintColor = Qt::blue;
    EXPECT_EQ(configuration.mediaOverlayColor(), QColor(Qt::red));
    // Setting no colour is remembered as a choice of its own: the next read gives none and does
    // not fall back to the tint again.
    configuration.setMediaOverlayColor(std::nullopt);
    EXPECT_FALSE(configuration.mediaOverlayColor());
}

TEST(ClassBasedOnClickListener, KeepsItsSchemeInLowerCase) {
    const ClassBasedOnClickListener listener(QStringLiteral("MyScheme"), QStringLiteral("a.note"),
                                             QStringLiteral("href"), true, {});
    // URL schemes ignore case and QUrl reports them in lower case, so a listener's scheme has to
    // be stored that way to match.
    EXPECT_EQ(listener.schemeName, "myscheme");
}
