#pragma once

#include <Fundrel/SFSymbol.h>

#include <Platform/Image.h>

#include <QColor>
#include <QString>

#include <optional>

namespace Utilities {

/// The system's symbol lookup on this platform (Fundrel's symbol icons): the icon theme's
/// symbolic icon that stands for the symbol, else our own drawing; nothing for a symbol with
/// neither. The fallback symbol "square.split.diagonal.2x2" is always found.
std::optional<Platform::Image> systemImageNamed(const QString& name,
                                                const std::optional<Fundrel::SymbolConfiguration>& configuration);

/// The symbol's image; never fails. A symbol the system lacks is reported to the crash
/// reporter as a non-fatal `UIError` (code sfSymbolDoesNotExist, domain "SFSymbols", user
/// information "symbol" and "os version"), every time, and replaced by the fallback symbol
/// with the same configuration. Nothing is cached. Main thread.
Platform::Image image(Fundrel::SFSymbol symbol, const std::optional<Fundrel::SymbolConfiguration>& configuration);

/// As above; with a colour, the image is drawn in that colour for good: it is always original,
/// so the tint of a view that shows it does not recolour it. The fallback too.
Platform::Image image(Fundrel::SFSymbol symbol, const std::optional<QColor>& color,
                      const std::optional<Fundrel::SymbolConfiguration>& configuration);

/// The image in `color`: its shape filled with the colour.
Platform::Image tinted(const Platform::Image& image, const QColor& color);

} // namespace Utilities
