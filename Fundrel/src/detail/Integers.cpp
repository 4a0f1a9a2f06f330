/*
 * Reads ASCII digits into a signed 64-bit value, gathering the magnitude unsigned so that the
 * least value fits too.
 */
#include "detail/Integers.h"

#include <limits>

namespace Fundrel::detail {

std::optional<qint64> parseAsciiInteger(QStringView text, bool allowSign)
{
    bool negative = false;
    if (allowSign && !text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    // Accumulate the magnitude, which may be one more than the largest positive value.
    const quint64 limit = quint64(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
    quint64 value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const unsigned digit = c.unicode() - u'0';
        // Tested before multiplying, so nothing wraps: without a minus, 922337203685477580 accepts
        // a next digit 7 and refuses 8.
        if (value > (limit - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    // Unsigned negation keeps the magnitude 2^63 defined, giving the minimum.
    return negative ? qint64(0 - value) : qint64(value);
}

} // namespace Fundrel::detail
