#pragma once

#include <Platform/Image.h>

namespace Utilities {

/// The images a two-state button shows when selected and when not, each tagged with how it is
/// drawn: as a template the button tints, or in its own colours. A value; any thread.
struct ButtonIcons {
    class Icon {
    public:
        static Icon template_(Platform::Image image) { return Icon(std::move(image), true); }
        static Icon original(Platform::Image image) { return Icon(std::move(image), false); }

        bool isTemplate() const { return m_template; }
        /// The carried image re-made with the always-template (for `template_`) or
        /// always-original (for `original`) rendering mode, which every view that shows it
        /// follows: a tinted bar button fills a template with its tint and leaves an original
        /// in its own colours.
        Platform::Image image() const {
            return m_image.withRenderingMode(m_template ? Platform::ImageRenderingMode::alwaysTemplate
                                                        : Platform::ImageRenderingMode::alwaysOriginal);
        }

    private:
        Icon(Platform::Image image, bool isTemplate) : m_image(std::move(image)), m_template(isTemplate) {}
        Platform::Image m_image;
        bool m_template;
    };

    Icon selected;
    Icon unselected;

    /// One template image for both states.
    static ButtonIcons uniqueTemplate(const Platform::Image& image) {
        return {Icon::template_(image), Icon::template_(image)};
    }
    /// Each state's image in its own colours.
    static ButtonIcons original(Platform::Image selected, Platform::Image unselected) {
        return {Icon::original(std::move(selected)), Icon::original(std::move(unselected))};
    }
};

} // namespace Utilities
