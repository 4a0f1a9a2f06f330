#include <Platform/Testing/BeforeApplication.h>

#include <vector>

namespace Platform::Testing {

namespace {

// A function-local static, so registrations from other files' static objects find it made.
std::vector<void (*)()>& registered() {
    static std::vector<void (*)()> functions;
    return functions;
}

std::vector<void (*)()>& registeredAfter() {
    static std::vector<void (*)()> functions;
    return functions;
}

} // namespace

BeforeApplication::BeforeApplication(void (*function)()) { registered().push_back(function); }

void runBeforeApplication() {
    for (auto* function : registered()) {
        function();
    }
}

AfterApplication::AfterApplication(void (*function)()) { registeredAfter().push_back(function); }

void runAfterApplication() {
    for (auto* function : registeredAfter()) {
        function();
    }
}

} // namespace Platform::Testing
