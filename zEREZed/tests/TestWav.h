#pragma once

#include <QByteArray>
#include <QtEndian>

#include <functional>

namespace zEREZed::testbooks {

/// A mono 16-bit WAV at 8 kHz of `samples` samples, each given by `sample` (silence without it).
inline QByteArray monoWav(int samples, const std::function<qint16(int)>& sample = {}) {
    constexpr quint32 rate = 8000;
    QByteArray data("RIFF");
    auto u32 = [&](quint32 v) { data.append(reinterpret_cast<const char*>(&(v = qToLittleEndian(v))), 4); };
    auto u16 = [&](quint16 v) { data.append(reinterpret_cast<const char*>(&(v = qToLittleEndian(v))), 2); };
    u32(36 + quint32(samples) * 2);
    data.append("WAVEfmt ");
    u32(16);
    u16(1); // PCM
    u16(1); // one channel
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    data.append("data");
    u32(quint32(samples) * 2);
    for (int i = 0; i < samples; ++i) {
        u16(quint16(sample ? sample(i) : 0));
    }
    return data;
}

} // namespace zEREZed::testbooks
