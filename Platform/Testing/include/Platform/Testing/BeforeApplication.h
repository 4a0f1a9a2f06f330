#pragma once

namespace Platform::Testing {

/// Registers, from a static object, a function that the test main calls before it makes
/// the application object (the web engine's URL schemes must be registered then). Such
/// functions run in the order their objects were made.
class BeforeApplication {
public:
    explicit BeforeApplication(void (*function)());
};

/// Runs the registered functions; the test main calls it once.
void runBeforeApplication();

/// Registers, from a static object, a function that the test main calls once it has made the
/// application object, before the first test (the web engine is started then). Such
/// functions run in the order their objects were made.
class AfterApplication {
public:
    explicit AfterApplication(void (*function)());
};

/// Runs the functions registered to run after the application is made; the test main calls
/// it once.
void runAfterApplication();

} // namespace Platform::Testing
