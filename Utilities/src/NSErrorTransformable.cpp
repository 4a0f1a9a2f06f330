/*
 * Flattens an error and its chain of causes into one NSError or text. The chained functions call
 * themselves on each cause, so the chain must end and must not loop back.
 */
#include <Utilities/NSErrorTransformable.h>

#include "PropertyListDescription.h"

namespace Utilities {

// Domain and user info cover the whole chain, but the code is that of the innermost cause.
Platform::NSError NSErrorTransformable::nsError() const {
    return Platform::NSError(chainedDomainName(), innermostErrorCode(), chainedUserInfo());
}

QString NSErrorTransformable::formattedDomainName() const {
    return transformableTypeName() + QLatin1Char('.') + transformableDomainName();
}

QVariantMap NSErrorTransformable::formattedUserInfo() const {
    QVariantMap info = transformableUserInfo().value_or(QVariantMap());
    if (const auto description = transformableLocalizedDescription()) {
        info.insert(Platform::NSLocalizedDescriptionKey, *description);
    }
    return info;
}

// Unlike nsError(), this shows the error's own code beside the chained domain.
QString NSErrorTransformable::formattedDescription() const {
    return chainedDomainName() + QLatin1Char(':') + QString::number(transformableErrorCode()) +
           QLatin1Char('\n') + detail::propertyListDescription(chainedUserInfo());
}

// The deepest available description wins; an outer one is used only when its causes offer none.
std::optional<QString> NSErrorTransformable::formattedLocalizedDescription() const {
    if (const auto cause = transformableUnderlyingError()) {
        if (auto description = cause->formattedLocalizedDescription()) {
            return description;
        }
    }
    return transformableLocalizedDescription();
}

QString NSErrorTransformable::chainedDomainName() const {
    // The dot joins the next domain: "A.B." plus "C.D" gives "A.B.C.D". Without a cause it is left
    // over, and the trimming below removes it.
    QString domain = formattedDomainName() + QLatin1Char('.');
    if (const auto cause = transformableUnderlyingError()) {
        domain += cause->chainedDomainName();
    }
    qsizetype first = 0;
    qsizetype last = domain.size();
    while (first < last && domain.at(first) == QLatin1Char('.')) {
        ++first;
    }
    while (last > first && domain.at(last - 1) == QLatin1Char('.')) {
        --last;
    }
    return domain.sliced(first, last - first);
}

qint64 NSErrorTransformable::innermostErrorCode() const {
    const auto cause = transformableUnderlyingError();
    return cause ? cause->innermostErrorCode() : transformableErrorCode();
}

QVariantMap NSErrorTransformable::chainedUserInfo() const {
    QVariantMap info = formattedUserInfo();
    const auto cause = transformableUnderlyingError();
    if (!cause) {
        return info;
    }
    const QVariantMap causeInfo = cause->chainedUserInfo();
    // Nested under the cause's own domain, not its chained one, since deeper levels are nested
    // inside.
    info.insert(cause->formattedDomainName(), causeInfo);
    const auto description = causeInfo.constFind(Platform::NSLocalizedDescriptionKey);
    if (description != causeInfo.constEnd()) {
        // Lifts the cause's description to this level, replacing the outer one.
        info.insert(Platform::NSLocalizedDescriptionKey, *description);
    }
    return info;
}

} // namespace Utilities
