/*
 * Stores a scene's theme ID as a trait override and reads it back from scenes or trait
 * collections, falling back to the default when none is set.
 */
#include <KaviroUI/ThemeTrait.h>

namespace KaviroUI {

QString themeID(const Platform::UITraitCollection& traits)
{
    const QVariant value = traits.customTrait(ThemeTrait::identifier);
    return value.isValid() ? value.toString() : ThemeTrait::defaultValue();
}

QString themeID(const Platform::UIWindowScene& scene)
{
    const auto& overrides = scene.traitOverrides();
    const auto found = overrides.find(ThemeTrait::identifier);
    return found == overrides.end() ? ThemeTrait::defaultValue() : found->second.toString();
}

void setThemeID(Platform::UIWindowScene& scene, const QString& id)
{
    scene.setTraitOverride(ThemeTrait::identifier, id);
}

Platform::UITraitCollection systemTraitCollection()
{
    Platform::UITraitCollection traits;
    // Only the interface style is set here; no theme ID is put in.
    traits.userInterfaceStyle = Platform::currentAppearance();
    return traits;
}

} // namespace KaviroUI
