/*
 * Counts digits, draws random numbers and pads with zeros over the whole qint64 range. Magnitudes
 * and spans are held as quint64, because the lowest value has no positive qint64 counterpart.
 */
#include <Fundrel/Integers.h>

#include <QRandomGenerator>

#include <limits>

namespace Fundrel {

namespace {

quint64 magnitude(qint64 value)
{
    // Through unsigned arithmetic so that the most negative value has one too.
    return value < 0 ? 0 - quint64(value) : quint64(value);
}

int digitsOf(quint64 value)
{
    // Starting at 1 gives zero one digit.
    int digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

} // namespace

int digitsCount(qint64 value)
{
    return digitsOf(magnitude(value));
}

// Both ends can be drawn; an empty or reversed range gives min.
qint64 random(qint64 min, qint64 max)
{
    if (max <= min)
        return min;
    const quint64 span = quint64(max) - quint64(min);
    QRandomGenerator* generator = QRandomGenerator::global();
    quint64 offset;
    // Here span + 1 would wrap to 0 and the remainder below would divide by zero.
    if (span == std::numeric_limits<quint64>::max()) {
        offset = generator->generate64();
    } else {
        // Rejection sampling keeps the draw uniform for any span.
        const quint64 count = span + 1;
        const quint64 limit = std::numeric_limits<quint64>::max() - std::numeric_limits<quint64>::max() % count;
        do {
            offset = generator->generate64();
        } while (offset >= limit);
        offset %= count;
    }
    return qint64(quint64(min) + offset);
}

// The sign counts towards the width: -5 with 4 digits gives "-005".
QString zeroLeadingString(qint64 value, int digits)
{
    const QString plain = QString::number(magnitude(value));
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    const qsizetype padding = qsizetype(digits) - sign.size() - plain.size();
    if (padding <= 0)
        return sign + plain;
    return sign + QString(padding, u'0') + plain;
}

} // namespace Fundrel
