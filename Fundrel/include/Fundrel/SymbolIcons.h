#pragma once

#include <Platform/Image.h>

#include <QString>

#include <optional>

namespace Fundrel {

/// The system symbols on this platform: the freedesktop icon theme (Debian's "Adwaita", whose
/// symbolic icons stand for the symbols by a fixed name map), and drawings of our own for the
/// few symbols the theme has nothing for, among them the fallback "square.split.diagonal.2x2".

/// The freedesktop icon that stands for a system symbol name, if any.
std::optional<QString> freedesktopIconName(const QString& symbolName);

/// Makes sure the program's icon theme has the symbolic icons: adds the freedesktop data folders
/// to the icon search paths (the offscreen platform searches none) and uses "Adwaita" when the
/// current theme does not have them. Once per program; main thread of a graphical program.
void useSymbolIconTheme();

/// Whether the theme's icons can be read here: on the main thread of a graphical program.
bool canReadIconTheme();

/// The picture of the symbol named `symbolName`, `pointSize` points square at the screen's
/// scale, in the theme's dark symbolic colour: the theme's icon where the theme can be read
/// and has it, else our own drawing; nothing when neither has the symbol. Any thread (off the
/// main thread, only our own drawings).
std::optional<Platform::Image> symbolPicture(const QString& symbolName, double pointSize);

} // namespace Fundrel
