/*
 * Checks the global hooks for analytics and crash reports. Tests install a recording receiver
 * through configure(), call the free functions or the hook itself, and compare what was recorded.
 * Crash reports sent through TrackNonFatal and CrashReportLog are queued for the main actor, so a
 * test has to turn the main loop with drainUntil() before it looks at the records. As the
 * receivers are shared by the whole process, the fixture restores the hollow ones after each test.
 */
#include <Utilities/AnalyticsTracker.h>
#include <Utilities/CrashReportable.h>
#include <Utilities/UIError.h>

#include <Platform/Concurrency/MainActor.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>

#include <gtest/gtest.h>

#include <thread>

using namespace Utilities;

namespace {

// Overrides only the two-argument event call. The using-declaration brings back the base's other
// overloads, which the override would otherwise hide.
struct RecordingTracker : HollowAnalyticsTracker {
    QStringList events;
    std::optional<QVariantMap> lastAttributes;
    void trackCustomEvent(const QString& name, const std::optional<QVariantMap>& attributes) override {
        events << name;
        lastAttributes = attributes;
    }
    std::optional<QVariantMap> userSettings() const override { return QVariantMap{{"theme", "dark"}}; }
    using HollowAnalyticsTracker::trackCustomEvent;
};

// One call as the reporter received it; `overload` names the function that was chosen, which is
// what the overload test compares.
struct Record {
    QString overload;
    QVariantMap info;
    std::optional<QString> key;
    bool onMainThread;
};

struct RecordingReporter : CrashReportable {
    std::vector<Record> records;
    std::vector<TransformableErrorPtr> transformables;

    void add(const char* overload, const QVariantMap& info = {}, const std::optional<QString>& key = {}) {
        // The thread is read inside the call, so it is the delivering thread and not the one that
        // made the report.
        records.push_back({overload, info, key, Platform::MainExecutor::isMainThread()});
    }
    void set(const QString&) override { add("set"); }
    void log(const QString& message) override { add("log", {{"message", message}}); }
    // The value is stored under its own key, so log(42, "answer") is recorded as {"answer": 42}.
    void log(const QVariant& value, const QString& key) override { add("logValue", {{key, value}}); }
    void dumpStackTraceRecord(const std::exception_ptr&, const QVariantMap& i, const std::optional<QString>& k) override {
        add("error", i, k);
    }
    void dumpStackTraceRecord(const CFError&, const QVariantMap& i, const std::optional<QString>& k) override {
        add("CFError", i, k);
    }
    void dumpStackTraceRecord(const Platform::NSError&, const QVariantMap& i, const std::optional<QString>& k) override {
        add("NSError", i, k);
    }
    void dumpStackTraceRecord(const TransformableErrorPtr& e, const QVariantMap& i, const std::optional<QString>& k) override {
        // The pointer itself is kept, so a test can tell the same object from an equal copy.
        transformables.push_back(e);
        add("transformable", i, k);
    }
};

/// Installs a receiver for one test and puts the hollow one back afterwards.
class ReportingHooks : public ::testing::Test {
protected:
    void TearDown() override {
        // The condition is never true, so this turns the loop for the full 50 ms. It has to come
        // before the receivers are replaced: a queued report goes to whichever receiver is
        // installed when it runs.
        drainUntil([] { return false; }, 50);
        analytics().configure(std::make_shared<HollowAnalyticsTracker>());
        crashReporter().configure(std::make_shared<HollowCrashReporter>());
    }

    /// Turns the main thread's event loop until `done` or the time is up (a bound that
    /// only ends a failing test).
    static bool drainUntil(const std::function<bool()>& done, int milliseconds = 20000) {
        QDeadlineTimer deadline(milliseconds);
        while (!done() && !deadline.hasExpired()) {
            // Qt events and main-actor jobs are separate queues, so both are served in each turn.
            // The 10 ms bound lets the condition be checked again soon.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            Platform::MainExecutor::shared().drain();
        }
        // Asked once more, so that work finished in the last turn counts even if the time ran out
        // meanwhile.
        return done();
    }
};

} // namespace

TEST_F(ReportingHooks, HollowReceiversDropEverything) {
    // The hollow tracker has no settings at all, which differs from an empty map. The calls below
    // only have to return without failing.
    EXPECT_EQ(analytics().userSettings(), std::nullopt);
    analytics().trackCustomEvent("opened");
    analytics().trackUserSettings();
    crashReporter().log("line");
    crashReporter().dumpStackTraceRecord(Platform::NSError("D", 1), {}, std::nullopt);
}

TEST_F(ReportingHooks, CustomEventWithoutAttributesReachesTheTrackerWithAnEmptyDictionary) {
    auto tracker = std::make_shared<RecordingTracker>();
    analytics().configure(tracker);
    analytics().trackCustomEvent("opened");
    EXPECT_EQ(tracker->events, QStringList({"opened"}));
    // The optional holds an empty map; a tracker that had been passed nullopt would fail this
    // comparison.
    EXPECT_EQ(tracker->lastAttributes, QVariantMap());
    EXPECT_EQ(analytics().userSettings(), (QVariantMap{{"theme", "dark"}}));
}

TEST_F(ReportingHooks, NonFatalFromABackgroundThreadIsDeliveredLaterOnTheMainActor) {
    auto reporter = std::make_shared<RecordingReporter>();
    crashReporter().configure(reporter);

    std::thread background([] { TrackNonFatal(Platform::NSError("D", 1), {{"a", 1}}, QStringLiteral("key")); });
    background.join();
    // The reporting call has returned, as the thread is joined, yet nothing is recorded: the main
    // loop has not turned since, and delivery waits for it.
    EXPECT_TRUE(reporter->records.empty());

    ASSERT_TRUE(drainUntil([&] { return !reporter->records.empty(); }));
    const Record& record = reporter->records.front();
    EXPECT_EQ(record.overload, "NSError");
    EXPECT_EQ(record.info, (QVariantMap{{"a", 1}}));
    EXPECT_EQ(record.key, "key");
    EXPECT_TRUE(record.onMainThread);
}

TEST_F(ReportingHooks, ReportGoesToTheReceiverInstalledWhenItRuns) {
    auto before = std::make_shared<RecordingReporter>();
    auto after = std::make_shared<RecordingReporter>();
    crashReporter().configure(before);
    // Queued while `before` is installed but run only in drainUntil(), after the switch, so the
    // receiver is looked up at delivery.
    CrashReportLog("queued");
    crashReporter().configure(after);

    ASSERT_TRUE(drainUntil([&] { return !after->records.empty(); }));
    EXPECT_TRUE(before->records.empty());
    EXPECT_EQ(after->records.front().info.value("message"), "queued");
}

TEST_F(ReportingHooks, EachKindOfErrorReachesItsOwnOverloadUnchanged) {
    auto reporter = std::make_shared<RecordingReporter>();
    crashReporter().configure(reporter);
    const TransformableErrorPtr transformable =
        std::make_shared<UIError>(UIError::Code::inconsistency, "Library", std::nullopt);

    TrackNonFatal(std::make_exception_ptr(std::runtime_error("x")));
    // CFError wraps an NSError but must still arrive at its own overload, not at the one for
    // NSError.
    TrackNonFatal(CFError{Platform::NSError("D", 2)});
    TrackNonFatal(Platform::NSError("D", 3));
    TrackNonFatal(transformable, {}, std::nullopt);
    CrashReportLog(42, "answer");

    // Waits for the whole batch, as the comparison below covers the order too: reports are
    // delivered in the order they were made.
    ASSERT_TRUE(drainUntil([&] { return reporter->records.size() == 5; }));
    QStringList overloads;
    for (const Record& record : reporter->records) {
        overloads << record.overload;
    }
    EXPECT_EQ(overloads, QStringList({"error", "CFError", "NSError", "transformable", "logValue"}));
    // Compares pointers: the reporter gets the very object that was passed in.
    EXPECT_EQ(reporter->transformables.front(), transformable);
    EXPECT_EQ(reporter->records.back().info, (QVariantMap{{"answer", 42}}));
}
