/*
 * Picks the first non-null payload error, in list order, as the underlying cause; without one the
 * result is null.
 */
#include <Utilities/EnumerableError.h>
#include <Utilities/NSErrorTransformableWrapper.h>

namespace Utilities {

TransformableErrorPtr EnumerableError::transformableUnderlyingError() const {
    const QList<std::exception_ptr> errors = payloadErrors();
    for (const std::exception_ptr& error : errors) {
        if (error) {
            return asTransformableError(error);
        }
    }
    return nullptr;
}

} // namespace Utilities
