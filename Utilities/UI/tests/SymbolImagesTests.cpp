/*
 * Checks how symbols become pictures: from the icon theme when it has them, otherwise from a
 * fallback with a non-fatal error reported, and with or without a colour of their own. Reports
 * travel asynchronously through the main actor to the receiver installed when they arrive. A test
 * that reads them therefore installs a ReportRecorder first, calls deliverReports before looking,
 * and puts the hollow receiver back afterwards. Colours are judged by counting the pixels near
 * them.
 */
#include "UtilitiesUITestSupport.h"

#include <Utilities/CrashReportable.h>
#include <Utilities/SymbolImages.h>
#include <Utilities/UIError.h>

#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/SystemVersion.h>

#include <gtest/gtest.h>

#include <QDir>

using namespace Utilities;
using Fundrel::SFSymbol;

namespace {

// Holds copies of what a report carried, so tests can read it after the error object is gone.
struct Report {
    QString domain;
    UIError::Code code;
    QVariantMap userInfo;
    QVariantMap additional;
    std::optional<QString> uniqueKey;
};

/// Keeps the reports of non-fatal errors while it lives.
class ReportRecorder : public CrashReportable {
public:
    // Filled by the transformable-error overload alone; the other overrides drop what they get.
    std::vector<Report> reports;
    void set(const QString&) override {}
    void log(const QString&) override {}
    void log(const QVariant&, const QString&) override {}
    void dumpStackTraceRecord(const std::exception_ptr&, const QVariantMap&, const std::optional<QString>&) override {}
    void dumpStackTraceRecord(const CFError&, const QVariantMap&, const std::optional<QString>&) override {}
    void dumpStackTraceRecord(const Platform::NSError&, const QVariantMap&, const std::optional<QString>&) override {}
    void dumpStackTraceRecord(const TransformableErrorPtr& error, const QVariantMap& additional,
                              const std::optional<QString>& uniqueKey) override {
        // The fields compared by the tests are read through UIError, so the error is cast down
        // first. A failed ASSERT_NE marks the test as failed but returns from this override only,
        // adding no report.
        const auto* uiError = dynamic_cast<const UIError*>(error.get());
        ASSERT_NE(uiError, nullptr);
        // Absent user info is stored as an empty map.
        reports.push_back({uiError->domain(), uiError->code(), uiError->userInfo().value_or(QVariantMap()), additional,
                           uniqueKey});
    }
};

/// Lets the main actor deliver what is queued for it.
void deliverReports() {
    // Queues an empty task on the main actor and blocks until it has run. Reports queued earlier
    // are ahead of it, so they have reached the receiver by then.
    Platform::blockingWait(Platform::Task<void>::on(Platform::MainActor::shared(), [] {}));
}

// Counts pixels with alpha above 200 whose red, green and blue each differ from `like` by less
// than 40. Faint edge pixels are left out.
int opaquePixels(const QImage& image, const QColor& like) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QColor c = image.pixelColor(x, y); c.alpha() > 200 && std::abs(c.red() - like.red()) < 40 &&
                                                        std::abs(c.green() - like.green()) < 40 &&
                                                        std::abs(c.blue() - like.blue()) < 40)
                ++count;
    return count;
}

} // namespace

TEST(SymbolImages, KnownSymbolsComeFromTheIconThemeWithoutReport) {
    auto recorder = std::make_shared<ReportRecorder>();
    crashReporter().configure(recorder);
    for (const SFSymbol symbol : {SFSymbol::chevronDown, SFSymbol::chevronRight, SFSymbol::xMark, SFSymbol::trash}) {
        // Makes sure the theme has the symbol; otherwise the checks below could pass on the
        // fallback picture.
        ASSERT_TRUE(systemImageNamed(Fundrel::rawValue(symbol), std::nullopt)) << qPrintable(Fundrel::rawValue(symbol));
        const Platform::Image picture = Utilities::image(symbol, Fundrel::SymbolConfiguration{24});
        EXPECT_EQ(picture.size(), QSizeF(24, 24));
        // The icon may be drawn in the theme's dark grey or in black, so both counts are added.
        EXPECT_GT(opaquePixels(picture.image(), QColor(46, 52, 54)) + opaquePixels(picture.image(), Qt::black), 10)
            << "a drawn icon, not an empty square";
    }
    // Without this wait an empty list would prove nothing, as a report could still be queued.
    deliverReports();
    EXPECT_TRUE(recorder->reports.empty());
    // The reporter is shared by the whole process, so the recorder would otherwise go on receiving
    // reports from later tests.
    crashReporter().configure(std::make_shared<HollowCrashReporter>());
}

TEST(SymbolImages, AMissingSymbolFallsBackAndIsReportedEachTime) {
    auto recorder = std::make_shared<ReportRecorder>();
    crashReporter().configure(recorder);
    // Stays in force until the test ends: the symbol is missing on this version, and the reports
    // must name it.
    Platform::SystemVersion::Override version({17, 2});
    ASSERT_FALSE(systemImageNamed(Fundrel::rawValue(SFSymbol::bubblesAndSparkles), std::nullopt));

    const Platform::Image first = Utilities::image(SFSymbol::bubblesAndSparkles, Fundrel::SymbolConfiguration{30});
    // Looked up directly by name, which gives the expected picture without adding a report.
    const Platform::Image fallback = *systemImageNamed(QStringLiteral("square.split.diagonal.2x2"), Fundrel::SymbolConfiguration{30});
    EXPECT_EQ(first.image(), fallback.image()) << "the fallback, with the caller's configuration";
    const Platform::Image red = Utilities::image(SFSymbol::bubblesAndSparkles, QColor(Qt::red), Fundrel::SymbolConfiguration{30});
    EXPECT_GT(opaquePixels(red.image(), Qt::red), 20) << "the fallback is tinted too";
    EXPECT_EQ(opaquePixels(red.image(), Qt::black), 0);
    EXPECT_TRUE(recorder->reports.empty()) << "reports are delivered later, on the main actor";

    deliverReports();
    // The two reports come from the two `image` calls above; the systemImageNamed lookups add
    // none.
    ASSERT_EQ(recorder->reports.size(), 2u) << "every miss reports again";
    for (const Report& report : recorder->reports) {
        EXPECT_EQ(report.domain, "SFSymbols");
        EXPECT_EQ(report.code, UIError::Code::sfSymbolDoesNotExist);
        EXPECT_EQ(report.userInfo, (QVariantMap{{"symbol", "bubbles.and.sparkles"}, {"os version", "17.2"}}));
        EXPECT_TRUE(report.additional.isEmpty());
        EXPECT_FALSE(report.uniqueKey);
    }
    crashReporter().configure(std::make_shared<HollowCrashReporter>());

    // Writes pictures for viewing only when the variable names a folder.
    if (const QByteArray folder = qgetenv("UTILITIES_UI_PNG_DIR"); !folder.isEmpty()) {
        Utilities::image(SFSymbol::chevronDown, QColor(Qt::darkBlue), Fundrel::SymbolConfiguration{64}).image()
            .save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("symbol-chevron-down.png")));
        fallback.image().save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("symbol-fallback.png")));
    }
}

TEST(SymbolImages, AColourIsDrawnForGood) {
    // An absent colour must give the same picture as the overload without a colour parameter.
    const Platform::Image plain = Utilities::image(SFSymbol::chevronRight, std::nullopt, Fundrel::SymbolConfiguration{20});
    EXPECT_EQ(plain.image(), Utilities::image(SFSymbol::chevronRight, Fundrel::SymbolConfiguration{20}).image());
    const Platform::Image green = Utilities::image(SFSymbol::chevronRight, QColor(0, 200, 0), Fundrel::SymbolConfiguration{20});
    EXPECT_GT(opaquePixels(green.image(), QColor(0, 200, 0)), 5);
    // No pixel can count as both colours: near 200 its green value is above 160, near 52 it is
    // below 92.
    EXPECT_EQ(opaquePixels(green.image(), QColor(46, 52, 54)), 0) << "no pixel keeps the theme's colour";
    const Platform::Image greenFallback = Utilities::image(SFSymbol::bubblesAndSparkles, QColor(0, 200, 0), Fundrel::SymbolConfiguration{20});
    EXPECT_NE(green.image(), greenFallback.image()) << "the theme's icon, not the fallback";
}

TEST(SymbolImages, ABarsTintDoesNotRecolourAColouredSymbol) {
    using UtilitiesUITest::barButtonPicture, UtilitiesUITest::pixelsLike;
    // No pixel can count as both: `red` needs a red value above 180, `tint` one below 40.
    const QColor tint(0, 160, 0), red(220, 0, 0);
    Platform::SystemVersion::Override version({17, 2}); // a system without the second symbol: the fallback
    // One symbol comes from the theme and the other falls back, so both paths are covered.
    for (const SFSymbol symbol : {SFSymbol::chevronRight, SFSymbol::bubblesAndSparkles}) {
        // The bar tints an uncoloured symbol, as the second half shows, so the red must survive
        // that tinting.
        const QImage coloured = barButtonPicture(Utilities::image(symbol, red, Fundrel::SymbolConfiguration{20}), tint);
        EXPECT_GT(pixelsLike(coloured, red), 5) << qPrintable(Fundrel::rawValue(symbol));
        EXPECT_EQ(pixelsLike(coloured, tint), 0) << qPrintable(Fundrel::rawValue(symbol));
        // Without a colour the symbol is the bar's to tint.
        const QImage plain = barButtonPicture(Utilities::image(symbol, std::nullopt, Fundrel::SymbolConfiguration{20}), tint);
        EXPECT_GT(pixelsLike(plain, tint), 5) << qPrintable(Fundrel::rawValue(symbol));
    }
}
