/*
 * Finds the module's resource bundle once, remembers the outcome and loads PNG images from it.
 */
#include <KaviroUI/ModuleBundle.h>

#include <Fundrel/ImageDrawing.h>
#include <Fundrel/Logger.h>

namespace KaviroUI {

namespace {
// An address inside this module, for finding the bundle next to its code.
const char bundleFinder = 0;
} // namespace

namespace detail {

BundleOnce::BundleOnce(Locate locate, Report report) : m_locate(std::move(locate)), m_report(std::move(report)) {}

const std::optional<Platform::Bundle>& BundleOnce::get()
{
    // A failed search counts as done too: the empty result is kept and reported a single time.
    // Only an exception from the search leaves the flag unset, so that the next call tries again.
    std::call_once(m_once, [this] {
        m_bundle = m_locate();
        if (!m_bundle)
            m_report(QStringLiteral("unable to find bundle named %1").arg(moduleBundleName));
    });
    return m_bundle;
}

} // namespace detail

std::optional<Platform::Bundle> locateModuleBundle()
{
    return Platform::locateResourceBundle(moduleBundleName, &bundleFinder);
}

const std::optional<Platform::Bundle>& moduleBundle()
{
    static detail::BundleOnce once(locateModuleBundle, [](const QString& message) {
        // Not fatal: the themes work without their images.
        const Fundrel::Logger logger(QStringLiteral("KaviroUI/ModuleBundle.cpp"), QStringLiteral("ModuleBundle"));
        logger.error(QStringLiteral("%@"), message);
    });
    return once.get();
}

Platform::Image moduleImage(const QString& name)
{
    // No bundle and no such image both end in a null image, so callers need just one isNull()
    // check.
    const std::optional<Platform::Bundle>& bundle = moduleBundle();
    if (!bundle)
        return {};
    return Fundrel::image(name, QStringLiteral("png"), *bundle).value_or(Platform::Image());
}

} // namespace KaviroUI
