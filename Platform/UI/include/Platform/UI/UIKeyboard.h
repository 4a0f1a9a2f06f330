#pragma once

#include <Platform/NotificationCenter.h>

#include <QRectF>
#include <QString>
#include <QVariantMap>

namespace Platform {

/// The keyboard notices of the platform: posted on the default notification centre with
/// their user information (a `QVariantMap`) as the object. The desktop has no on-screen
/// keyboard, so nothing here posts them; tests (and a future on-screen keyboard) do, and the
/// screens that avoid the keyboard handle them.
namespace UIKeyboard {

inline const QString willShowNotification = QStringLiteral("UIKeyboardWillShowNotification");
inline const QString willHideNotification = QStringLiteral("UIKeyboardWillHideNotification");
/// The keyboard's frame at the end of its animation (a `QRectF`).
inline const QString frameEndUserInfoKey = QStringLiteral("UIKeyboardFrameEndUserInfoKey");
/// Seconds (a number).
inline const QString animationDurationUserInfoKey = QStringLiteral("UIKeyboardAnimationDurationUserInfoKey");
/// The animation curve (a number; shifted left by 16 it is an animation option).
inline const QString animationCurveUserInfoKey = QStringLiteral("UIKeyboardAnimationCurveUserInfoKey");

inline QVariantMap userInfo(const QRectF& endFrame, double duration, int curve) {
    return {{frameEndUserInfoKey, endFrame}, {animationDurationUserInfoKey, duration}, {animationCurveUserInfoKey, curve}};
}

/// Posts a notice (main thread).
inline void post(const QString& name, const QVariantMap& info) {
    NotificationCenter::defaultCenter().post(name, info);
}

} // namespace UIKeyboard
} // namespace Platform
