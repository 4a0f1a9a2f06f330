/*
 * Builds the wrapper views behind the conditional modifiers and the views drawn for colours and
 * effects. In a two-branch result the first slot holds the transformed view and the second the
 * fallback; the slot not taken gets a default View, so its closure need not run. The version gates
 * ask for the system version on each call, so nothing is cached between evaluations.
 */
#include <Fundrel/Colors.h>
#include <Fundrel/ViewModifiers.h>
#include <Fundrel/VisualEffectView.h>

#include <Platform/SystemVersion.h>
#include <Platform/Views/View.h>

namespace Fundrel {

namespace Views = Platform::Views;

View if_(const View& view, bool condition, const ViewTransform& transform) {
    if (condition) return Views::ConditionalContent(true, transform(view), View());
    return Views::ConditionalContent(false, View(), view);
}

View if_(const View& view, bool condition, const ViewTransform& transform, const ViewTransform& else_) {
    if (condition) return Views::ConditionalContent(true, transform(view), View());
    return Views::ConditionalContent(false, View(), else_(view));
}

View apply(const View& view, const std::function<std::optional<View>(View)>& transform) {
    std::optional<View> result = transform(view);
    // An engaged optional is not enough: a closure that answers with an empty view also falls
    // through to the original view in branch two.
    if (result && !result->isEmptyView()) return Views::ConditionalContent(true, *result, View());
    return Views::ConditionalContent(false, View(), view);
}

View ifOS26Available(const View& view, const ViewTransform& iOS26, const ViewTransform& else_) {
    // Only this branch is type-erased; the result of else_ is stored as it comes.
    if (Platform::SystemVersion::isAtLeast(26, 0)) return Views::ConditionalContent(true, Views::AnyView(iOS26(view)), View());
    return Views::ConditionalContent(false, View(), else_(view));
}

View ifNotIOS16(const View& view, const ViewTransform& transform) {
    if (!Platform::SystemVersion::isAtLeast(16, 0)) return Views::ConditionalContent(true, transform(view), View());
    return Views::ConditionalContent(false, View(), Views::AnyView(view));
}

View ifMac(const View& view, const ViewTransform& transform) { return transform(view); }

std::optional<View> Color(const QString& hex) {
    const auto color = colorFromHex(hex);
    // Checked before converting, so unreadable text gives no view rather than a black one.
    if (!color) return std::nullopt;
    return Views::Color(color->toQColor());
}

std::optional<Views::ShapeStyle> ColorStyle(const QString& hex) {
    const auto color = colorFromHex(hex);
    if (!color) return std::nullopt;
    return Views::ShapeStyle::color(color->toQColor());
}

Views::View VisualEffectView::view() const {
    if (!effect) return Views::EmptyView();
    return Views::MaterialView(effect->material);
}

} // namespace Fundrel
