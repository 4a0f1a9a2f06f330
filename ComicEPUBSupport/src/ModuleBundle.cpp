#include <ComicEPUBSupport/ModuleBundle.h>

namespace ComicEPUBSupport {

namespace {

// Only its address matters: it lies in the module's code, whose folder is a candidate.
class BundleFinder {};
const BundleFinder bundleFinder;

} // namespace

const Platform::Bundle& moduleBundle() {
    static const Platform::Bundle bundle =
        Platform::findResourceBundle(QStringLiteral("VoreraZadu_ComicEPUBSupport"), &bundleFinder);
    return bundle;
}

} // namespace ComicEPUBSupport
