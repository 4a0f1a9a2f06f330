#pragma once

#include <Platform/Bundle.h>
#include <Platform/Image.h>

#include <QString>

#include <functional>
#include <mutex>
#include <optional>

// The module's resource bundle "KaviroUI_KaviroUI.bundle" and the images in it.
namespace KaviroUI {

/// The bundle's name, without ".bundle".
inline const QString moduleBundleName = QStringLiteral("KaviroUI_KaviroUI");

/// Looks for the bundle now, in order: the main bundle's resources, the resources of the
/// bundle holding this module's code, the main bundle's folder. Any thread.
std::optional<Platform::Bundle> locateModuleBundle();

/// The bundle found on first use, kept for the life of the process. A missing bundle is a
/// packaging fault, but the program goes on: it is reported once ("unable to find bundle
/// named KaviroUI_KaviroUI", an error in the log) and the images fall back to nothing.
/// Any thread.
const std::optional<Platform::Bundle>& moduleBundle();

/// The PNG image of that name in the module bundle ("<name>@2x.png" on a 2x screen); a null
/// image when the bundle or the file is missing, which the views draw as nothing.
Platform::Image moduleImage(const QString& name);

namespace detail {
/// A lookup that runs once and reports a miss once, for `moduleBundle`.
class BundleOnce {
public:
    using Locate = std::function<std::optional<Platform::Bundle>()>;
    using Report = std::function<void(const QString& message)>;
    BundleOnce(Locate locate, Report report);
    const std::optional<Platform::Bundle>& get();

private:
    Locate m_locate;
    Report m_report;
    std::once_flag m_once;
    std::optional<Platform::Bundle> m_bundle;
};
} // namespace detail

} // namespace KaviroUI
