#pragma once

#include <Utilities/NSErrorTransformable.h>

#include <QList>

#include <exception>

namespace Utilities {

/// An error enumeration of the error model: an exception class holding an `enum class`
/// case and its payload.
///
/// What the platform learns by reflection each type states in code: `caseLabel()` is the
/// case's declared name, and `payloadErrors()` lists the errors of the case's payload in
/// declaration order (an optional payload value only when present; other values left
/// out). From these come the defaults: the domain name is the case label and the cause
/// is the first payload error (an adopter as it is, any other error wrapped as by
/// `wrappedTransformableError`). An adopter gives only `transformableErrorCode()` and may
/// override anything else.
class EnumerableError : public NSErrorTransformable {
public:
    /// The name of the case, as declared ("invalidExtension").
    virtual QString caseLabel() const = 0;

    QString transformableDomainName() const override { return caseLabel(); }
    TransformableErrorPtr transformableUnderlyingError() const override;

protected:
    /// The errors of the case's payload, in declaration order. None by default.
    virtual QList<std::exception_ptr> payloadErrors() const { return {}; }
};

} // namespace Utilities
