#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

// What an interaction controller needs of the view animations: to hold the ones a call
// starts, move them by hand, and let them run to either end.
namespace Platform::detail {

/// Runs `start`; the animations it begins are held at their start and given back.
std::vector<QPointer<QObject>> captureAnimations(const std::function<void()>& start);
/// Sets held animations to `fraction` of their run.
void scrubAnimations(const std::vector<QPointer<QObject>>& animations, double fraction);
/// Lets held animations run from where they are: forward to their ends, or back to their
/// starts (their views then keep the start values). They complete as they would have.
void playAnimations(const std::vector<QPointer<QObject>>& animations, bool forward);

} // namespace Platform::detail
