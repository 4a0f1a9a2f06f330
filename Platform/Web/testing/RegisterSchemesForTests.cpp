/*
 * Static objects hand over scheme registration to run before the application exists and engine
 * start for after.
 */
#include <Platform/Testing/BeforeApplication.h>
#include <Platform/Web/Schemes.h>

namespace {

[[maybe_unused]] const Platform::Testing::BeforeApplication registerSchemes{&Platform::Web::registerSchemes};
[[maybe_unused]] const Platform::Testing::AfterApplication startEngine{&Platform::Web::startEngine};

} // namespace
