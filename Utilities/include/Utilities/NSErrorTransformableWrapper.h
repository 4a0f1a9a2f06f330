#pragma once

#include <Utilities/NSErrorTransformable.h>

#include <exception>
#include <optional>

namespace Utilities {

/// A platform error object, or any other error converted to one, taking part in the
/// error model. An immutable value, any thread.
///
/// Its chain follows the object's `NSUnderlyingErrorKey` entries, each level a wrapper
/// named by the underlying object's class name; an entry there that is no error object
/// is dropped and not followed.
class NSErrorTransformableWrapper final : public NSErrorTransformable {
public:
    /// Wraps the object, named by its run-time class name ("NSError").
    explicit NSErrorTransformableWrapper(Platform::NSError error);
    NSErrorTransformableWrapper(Platform::NSError error, QString errorTypeName);

    /// Wraps any error value, converted to a platform error object and named by the
    /// error's own type name (`Platform::Error::typeName()`; "exception" for a standard
    /// exception, "Error" for anything else). Use `wrappedTransformableError` to name it
    /// by the converted object's class instead. A null pointer wraps an empty object.
    static NSErrorTransformableWrapper fromErrorValue(const std::exception_ptr& error);

    const Platform::NSError& error() const { return m_error; }
    const QString& errorTypeName() const { return m_errorTypeName; }

    QString transformableDomainName() const override { return m_error.domain(); }
    qint64 transformableErrorCode() const override { return m_error.code(); }
    std::optional<QVariantMap> transformableUserInfo() const override;
    TransformableErrorPtr transformableUnderlyingError() const override;

    QString typeName() const override { return QStringLiteral("NSErrorTransformableWrapper"); }
    QString moduleName() const override { return QStringLiteral("Utilities"); }
    qint64 errorCode() const override { return 1; }

protected:
    QString transformableTypeName() const override { return m_errorTypeName; }

private:
    Platform::NSError m_error;
    QString m_errorTypeName;
};

/// An adopter of the error model unchanged (the same object, kept alive by the returned
/// pointer), an image memory error as its `ImageMemoryErrorTransformable`, any other error
/// as `wrappedTransformableError`. A null pointer gives a
/// wrapper of an empty object. Never throws.
TransformableErrorPtr asTransformableError(const std::exception_ptr& error);
/// A platform error object is never an adopter: always its wrapper.
TransformableErrorPtr asTransformableError(const Platform::NSError& error);

/// The error converted to a platform error object (a thrown `Platform::NSErrorException`
/// is taken unchanged, anything else through `Platform::bridgeError`) and wrapped, named
/// by that object's run-time class name.
NSErrorTransformableWrapper wrappedTransformableError(const std::exception_ptr& error);
/// The object wrapped, named by its run-time class name.
NSErrorTransformableWrapper wrappedTransformableError(const Platform::NSError& error);

/// The optional-error form: absent for a null pointer, otherwise
/// `NSErrorTransformableWrapper::fromErrorValue` (named by the error's own type).
std::optional<NSErrorTransformableWrapper> wrappedOptionalTransformableError(
    const std::exception_ptr& error);

} // namespace Utilities
