#pragma once

#include <Platform/UI/UIPresentationController.h>
#include <Platform/UI/UIWindowScene.h>

#include <QString>

// The trait that carries the identity of the current theme pair into the UI layer's traits.
namespace KaviroUI {

/// A trait whose value is the dynamic theme's id ("light id:dark id"); the empty string when
/// not set. It affects colour appearance: a scene whose value changes redraws, so that its
/// dynamic colours resolve again.
struct ThemeTrait {
    using Value = QString;
    static inline const QString identifier = QStringLiteral("ThemeTrait");
    static Value defaultValue() { return QString(); }
    static constexpr bool affectsColorAppearance = true;
};

/// The collection's theme trait (the empty string when none was set).
QString themeID(const Platform::UITraitCollection& traits);
/// The theme trait among a scene's trait overrides, and setting it there. Main thread.
QString themeID(const Platform::UIWindowScene& scene);
void setThemeID(Platform::UIWindowScene& scene, const QString& id);

/// The main screen's traits: the system's appearance (the UI layer's appearance source), no
/// window's override, no scene's trait. Main thread.
Platform::UITraitCollection systemTraitCollection();

} // namespace KaviroUI
