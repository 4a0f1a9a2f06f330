/*
 * Builds the reader screens' close button and wraps a view animation as an awaitable. The button's
 * picture is read from the module bundle, decoded, tinted and marked to keep its own colours, and
 * a failure at any of these steps leaves the button without an image. A tap goes to the queued
 * `dismiss`, so the screen is still up when the tap handler returns.
 */
#include <zEREZed/ViewControllerHelpers.h>

#include <zEREZed/ImageTinting.h>
#include <zEREZed/ModuleBundle.h>
#include <zEREZed/ReaderConfiguration.h>

#include <Platform/UI/UIBarButtonItem.h>
#include <Platform/UI/UIViewAnimation.h>

#include <QImageReader>

namespace zEREZed {

namespace {

std::optional<Platform::Image> closeImage(const QColor& tint) {
    const auto path = moduleBundle().pathForResource(QStringLiteral("icon-navbar-close"), QStringLiteral("png"));
    if (!path) {
        return std::nullopt;
    }
    QImageReader reader(*path, "png");
    // With both detections off the data is decoded as PNG only; anything else gives a null image.
    reader.setDecideFormatFromContent(false);
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (image.isNull()) {
        return std::nullopt;
    }
    const auto coloured = tinted(Platform::Image(image), tint);
    if (!coloured) {
        return std::nullopt;
    }
    return coloured->withRenderingMode(Platform::ImageRenderingMode::alwaysOriginal);
}

} // namespace

void setCloseButton(Platform::UIViewController& viewController, const ReaderConfiguration& configuration) {
    // The button ends up in the controller's own navigation item, so a strong capture in its
    // action would form a cycle and keep both alive.
    std::weak_ptr<Platform::UIViewController> weak = viewController.shared_from_this();
    auto item = std::make_shared<Platform::UIBarButtonItem>(QString(), Platform::UIBarButtonItem::Style::plain, [weak] {
        if (const auto controller = weak.lock()) {
            dismiss(*controller);
        }
    });
    if (auto image = closeImage(configuration.tintColor)) {
        item->setImage(std::move(*image));
    }
    viewController.navigationItem().setLeftBarButtonItem(std::move(item));
}

Platform::Async<void> animateChanges(double duration, std::function<void()> changes) {
    co_await Platform::animateAsync(duration, 0, Platform::UIViewAnimationOptions::none, std::move(changes));
}

} // namespace zEREZed
