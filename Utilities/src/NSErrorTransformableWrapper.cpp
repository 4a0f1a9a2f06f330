/*
 * Adapts caught exceptions and NSErrors to the transformable interface. asTransformableError()
 * shares an exception that already implements it, converts image memory errors, and bridges the
 * rest to a wrapped NSError.
 */
#include <Utilities/ImageMemoryErrorTransformable.h>
#include <Utilities/NSErrorTransformableWrapper.h>

namespace Utilities {

// The class name is read from the member, as the parameter has been moved from. This needs m_error
// to be declared before m_errorTypeName.
NSErrorTransformableWrapper::NSErrorTransformableWrapper(Platform::NSError error)
    : m_error(std::move(error)), m_errorTypeName(m_error.className()) {}

NSErrorTransformableWrapper::NSErrorTransformableWrapper(Platform::NSError error,
                                                         QString errorTypeName)
    : m_error(std::move(error)), m_errorTypeName(std::move(errorTypeName)) {}

// Keeps a type name taken from the exception itself, where wrappedTransformableError() takes the
// bridged error's class name.
NSErrorTransformableWrapper NSErrorTransformableWrapper::fromErrorValue(
    const std::exception_ptr& error) {
    QString typeName = QStringLiteral("Error");
    try {
        if (error) {
            // Rethrowing is how the type behind an exception_ptr is found. A null pointer or a
            // type no handler names keeps "Error".
            std::rethrow_exception(error);
        }
    } catch (const Platform::Error& e) {
        typeName = e.typeName();
    } catch (const std::exception&) {
        typeName = QStringLiteral("exception");
    } catch (...) {
    }
    return NSErrorTransformableWrapper(Platform::bridgeError(error), typeName);
}

std::optional<QVariantMap> NSErrorTransformableWrapper::transformableUserInfo() const {
    QVariantMap info = m_error.userInfo();
    // The cause is reported by transformableUnderlyingError(); left here it would appear twice in
    // the chained user info.
    info.remove(Platform::NSUnderlyingErrorKey);
    return info;
}

TransformableErrorPtr NSErrorTransformableWrapper::transformableUnderlyingError() const {
    if (auto underlying = m_error.underlyingError()) {
        return std::make_shared<NSErrorTransformableWrapper>(std::move(*underlying));
    }
    return nullptr;
}

TransformableErrorPtr asTransformableError(const std::exception_ptr& error) {
    try {
        if (error) {
            std::rethrow_exception(error);
        }
    } catch (const NSErrorTransformable& adopter) {
        // The exception object lives as long as a pointer to it does: share it as it is.
        auto keeper = std::make_shared<std::exception_ptr>(error);
        // Aliasing pointer: it points at the adopter but owns the keeper, so no copy or slicing
        // occurs.
        return TransformableErrorPtr(keeper, &adopter);
    } catch (const Fundrel::ImageMemoryError& imageMemory) {
        return std::make_shared<ImageMemoryErrorTransformable>(imageMemory);
    } catch (...) {
    }
    // Null and exceptions of other types arrive here.
    return std::make_shared<NSErrorTransformableWrapper>(wrappedTransformableError(error));
}

TransformableErrorPtr asTransformableError(const Platform::NSError& error) {
    return std::make_shared<NSErrorTransformableWrapper>(error);
}

NSErrorTransformableWrapper wrappedTransformableError(const std::exception_ptr& error) {
    return NSErrorTransformableWrapper(Platform::bridgeError(error));
}

NSErrorTransformableWrapper wrappedTransformableError(const Platform::NSError& error) {
    return NSErrorTransformableWrapper(error);
}

// Null means no error here, whereas asTransformableError() wraps it too.
std::optional<NSErrorTransformableWrapper> wrappedOptionalTransformableError(
    const std::exception_ptr& error) {
    if (!error) {
        return std::nullopt;
    }
    return NSErrorTransformableWrapper::fromErrorValue(error);
}

} // namespace Utilities
