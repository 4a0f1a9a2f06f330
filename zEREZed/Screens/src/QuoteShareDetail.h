#pragma once

#include <zEREZed/ImageTinting.h>
#include <zEREZed/Screens/HADiscreteSlider.h>

#include <Platform/Image.h>
#include <Platform/UI/UIDevice.h>

#include <QColor>
#include <QString>

#include <optional>

namespace zEREZed::detail {

// A pad-sized screen: a pad, and the desktop, whose screen is at least as large; there the
// card keeps the pad's side instead of spanning the whole screen.
inline bool padSized() {
    const auto idiom = Platform::UIDevice::current().userInterfaceIdiom();
    return idiom == Platform::UIUserInterfaceIdiom::pad || idiom == Platform::UIUserInterfaceIdiom::mac;
}

// A bundle image in one colour; none when the bundle has no such image.
inline std::optional<Platform::Image> tintedBundleImage(const QString& name, const QColor& colour) {
    const QImage image = bundleImage(name);
    if (image.isNull()) {
        return std::nullopt;
    }
    return tinted(Platform::Image(image), colour);
}

} // namespace zEREZed::detail
