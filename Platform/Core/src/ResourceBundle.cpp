/*
 * Looks for a named ".bundle" folder in a fixed order: the main bundle's resources, the module
 * holding the given address, then the main bundle's own folder. locateResourceBundle returns the
 * first candidate that opens, or nothing, while findResourceBundle ends in fatalError instead. A
 * bundle present in several folders is therefore taken from the earliest.
 */
#include <Platform/Bundle.h>

#include <Platform/FatalError.h>

namespace Platform {

QStringList resourceBundleCandidates(const void* addressInModule) {
    QStringList folders;
    const Bundle main = Bundle::main();
    if (auto resources = main.resourcePath()) {
        folders.append(*resources);
    }
    if (auto module = Bundle::containing(addressInModule)) {
        if (auto resources = module->resourcePath()) {
            folders.append(*resources);
        }
    }
    folders.append(main.bundlePath());
    return folders;
}

std::optional<Bundle> locateResourceBundle(const QString& name, const void* addressInModule) {
    for (const QString& folder : resourceBundleCandidates(addressInModule)) {
        if (auto bundle = Bundle::open(folder + u'/' + name + QStringLiteral(".bundle"))) {
            return bundle;
        }
    }
    return std::nullopt;
}

Bundle findResourceBundle(const QString& name, const void* addressInModule, const QString& reportFile,
                          int reportLine) {
    if (auto bundle = locateResourceBundle(name, addressInModule)) {
        return *bundle;
    }
    // Without a caller's file, the report uses what follows the first underscore: "A_B" gives
    // "B/resource_bundle_accessor".
    const QString file = reportFile.isEmpty()
        ? name.section(u'_', 1) + QStringLiteral("/resource_bundle_accessor")
        : reportFile;
    fatalError(QStringLiteral("unable to find bundle named %1").arg(name), file, reportLine);
}

} // namespace Platform
