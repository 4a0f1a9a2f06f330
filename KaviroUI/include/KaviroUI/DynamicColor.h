#pragma once

#include <KaviroUI/Palette.h>

#include <QColor>

#include <functional>

namespace KaviroUI {

/// A colour whose value is asked for when it is drawn: its provider runs at every
/// resolution, so a colour kept by a view follows whatever the provider follows (the theme
/// of the current appearance, for the dynamic theme's roles). Cheap to copy.
class DynamicColor {
public:
    using Provider = std::function<Color()>;

    explicit DynamicColor(Provider provider) : m_provider(std::move(provider)) {}
    /// A colour that is always the same.
    static DynamicColor fixed(const Color& color)
    {
        return DynamicColor([color] { return color; });
    }

    /// The colour at this moment.
    Color resolved() const { return m_provider(); }
    QColor resolvedQColor() const { return resolved().toQColor(); }

private:
    Provider m_provider;
};

} // namespace KaviroUI
