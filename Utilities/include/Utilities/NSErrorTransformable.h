#pragma once

#include <Platform/Error.h>
#include <Platform/NSError.h>

#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace Utilities {

class NSErrorTransformable;

/// A shared, immutable error of the error model (the cause of another error, or the
/// result of `asTransformableError`).
using TransformableErrorPtr = std::shared_ptr<const NSErrorTransformable>;

/// An error that turns into one platform error object carrying its whole chain of causes.
///
/// Adopters give the requirements (`transformable…`); the `formatted…`, `chained…` and
/// `nsError` values are derived from them on every call, nothing cached. Adopting this
/// interface does not change `toNSError()`, the platform's own bridging of the error;
/// the chain-aware object is `nsError()`.
///
/// All derived values are pure functions of the error: any thread, never throw.
class NSErrorTransformable : public Platform::Error {
public:
    /// The error's own part of the domain.
    virtual QString transformableDomainName() const = 0;
    /// The error's code; only the innermost code of a chain reaches `nsError()`.
    virtual qint64 transformableErrorCode() const = 0;
    virtual std::optional<QVariantMap> transformableUserInfo() const { return std::nullopt; }
    virtual std::optional<QString> transformableLocalizedDescription() const { return std::nullopt; }
    /// The cause, when there is one.
    virtual TransformableErrorPtr transformableUnderlyingError() const { return nullptr; }
    /// Travels with the error to the crash reporter; nothing else reads it.
    virtual bool isPrivateTransformableError() const { return false; }

    /// Domain `chainedDomainName()`, code `innermostErrorCode()`, user information
    /// `chainedUserInfo()` (always present, possibly empty).
    Platform::NSError nsError() const;
    /// The type name ("ComicPageError", or a wrapper's `errorTypeName()`), "." and
    /// `transformableDomainName()`, nothing trimmed.
    QString formattedDomainName() const;
    /// Own user information with the localized description added under
    /// `NSLocalizedDescriptionKey`; empty rather than absent.
    QVariantMap formattedUserInfo() const;
    /// "<chained domain>:<this level's code>", a line feed, and the property-list-like
    /// description of `chainedUserInfo()`. For debugging.
    QString formattedDescription() const;
    /// The innermost localized description present in the chain.
    std::optional<QString> formattedLocalizedDescription() const;

    /// The formatted domain names down the chain, joined by ".", with every "." trimmed
    /// from both ends.
    QString chainedDomainName() const;
    /// The code of the last error of the chain.
    qint64 innermostErrorCode() const;
    /// `formattedUserInfo()` with the cause's chained user information nested under the
    /// cause's `formattedDomainName()`, and the innermost description on top.
    QVariantMap chainedUserInfo() const;

protected:
    /// The name `formattedDomainName()` puts in front; the run-time type's plain name.
    virtual QString transformableTypeName() const { return typeName(); }
};

} // namespace Utilities
