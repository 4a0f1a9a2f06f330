// Ending the application while the main queue still holds presentation and animation
// completions. Each case runs in a child process of its own, which destroys the one
// application object it has.
#include "UITestSupport.h"

#include <Platform/UI/UIView.h>
#include <Platform/UI/UIViewAnimation.h>

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace Platform;

namespace {

/// Runs `scenario`, then destroys the application with whatever it left on the main queue,
/// and exits with 0 once that is over (a teardown that hangs or crashes never gets there).
[[noreturn]] void endApplicationAfter(const std::function<void()>& scenario) {
    scenario();
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    application->~QApplication(); // the shared test main's object; this process ends below
    std::fprintf(stderr, "application ended\n");
    std::fflush(nullptr);
    std::_Exit(0);
}

} // namespace

/// Says when it goes, so that the parent process sees every controller leave.
struct Announced : UIViewController {
    explicit Announced(const char* name) : name(name) {}
    ~Announced() override { std::fprintf(stderr, "%s gone\n", name); }
    const char* name;
};

TEST(Teardown, EndingTheApplicationWithCompletionsPendingLetsTheirControllersGoFirst) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(endApplicationAfter([] {
                    auto root = std::make_shared<Announced>("root");
                    UITest::showAsWindow(*root);
                    auto sheet = std::make_shared<Announced>("sheet");
                    root->present(sheet, false, [] {});
                    auto top = std::make_shared<Announced>("top");
                    sheet->present(top, false, [] {});
                    top->dismiss(false, [] {});
                    // An animation's completion holding a screen of its own.
                    auto faded = std::make_shared<Announced>("faded");
                    QWidget* view = faded->view();
                    view->show();
                    animate(0, [view] { setAlpha(view, 0.5); }, [faded](bool) {});
                }),
                ::testing::ExitedWithCode(0),
                "(root|sheet|top|faded) gone.*(root|sheet|top|faded) gone.*(root|sheet|top|faded) gone.*"
                "(root|sheet|top|faded) gone.*application ended");
}
