#pragma once

#include <Fundrel/SFSymbol.h>

#include <Platform/Image.h>

#include <QColor>
#include <QString>

#include <optional>

namespace Utilities {

/// The system's symbol lookup on this platform: the freedesktop icon theme the program uses
/// ("Adwaita", Debian's, set as the theme when none is found) under the icon name that stands
/// for the symbol; nothing for a symbol without one. The fallback symbol
/// "square.split.diagonal.2x2" is drawn here and always found.
std::optional<Platform::Image> systemImageNamed(const QString& name,
                                                const std::optional<Fundrel::SymbolConfiguration>& configuration);

/// The freedesktop icon name that stands for a system symbol name, if any.
std::optional<QString> freedesktopIconName(const QString& symbolName);

/// Makes sure an icon theme with the freedesktop symbolic icons is in use: "Adwaita" when the
/// current theme is not installed. Main thread.
void useSymbolIconTheme();

/// The symbol's image; never fails. A symbol the system lacks is reported to the crash
/// reporter as a non-fatal `UIError` (code sfSymbolDoesNotExist, domain "SFSymbols", user
/// information "symbol" and "os version"), every time, and replaced by the fallback symbol
/// with the same configuration. Nothing is cached. Main thread.
Platform::Image image(Fundrel::SFSymbol symbol, const std::optional<Fundrel::SymbolConfiguration>& configuration);

/// As above; with a colour, the image is drawn in that colour for good (it no longer takes a
/// view's tint), the fallback too.
Platform::Image image(Fundrel::SFSymbol symbol, const std::optional<QColor>& color,
                      const std::optional<Fundrel::SymbolConfiguration>& configuration);

/// The image in `color`: its shape filled with the colour.
Platform::Image tinted(const Platform::Image& image, const QColor& color);

} // namespace Utilities
