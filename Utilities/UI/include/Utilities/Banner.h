#pragma once

#include <Fundrel/SFSymbol.h>

#include <Platform/Views/Environment.h>
#include <Platform/Views/View.h>

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

namespace Utilities {

/// The colours of a banner. `automatic` follows the environment's colour scheme.
enum class BannerColorScheme { light, dark, error, automatic };

/// A small floating notice: a text with an optional system symbol and up to two text buttons
/// at its ends, on a blurred, rounded, outlined capsule. A declarative view value: `body`
/// builds it for an environment colour scheme. Main thread for drawing and tapping.
struct Banner {
    struct Message {
        QString title;
        std::optional<Fundrel::SFSymbol> systemIcon;
    };
    struct ButtonInfo {
        QString title;
        bool shouldDismiss = false; ///< honoured by the presenter
        std::function<void()> action;
    };

    static constexpr double fontSize = 12;
    static constexpr double cornerRadius = 10;

    Message message;
    std::optional<ButtonInfo> leftButton;
    std::optional<ButtonInfo> rightButton;
    BannerColorScheme scheme = BannerColorScheme::automatic;

    /// The colour of texts, dividers and outline for the scheme in an environment.
    QColor textColor(Platform::Views::ColorScheme environment) const;
    /// The view, built for `environment` (the environment's colour scheme).
    Platform::Views::View body(Platform::Views::ColorScheme environment) const;
    /// The view that reads the colour scheme from the environment it is drawn in.
    Platform::Views::View view() const;
};

/// The platform blur style that matches a colour scheme (system material, dark or light).
enum class CustomBlurStyle { systemMaterialLight, systemMaterialDark };
CustomBlurStyle customBlurStyle(Platform::Views::ColorScheme environment);

/// The view on the thin material, which reaches under the safe area.
Platform::Views::View customBackgroundBlur(const Platform::Views::View& view);

} // namespace Utilities
