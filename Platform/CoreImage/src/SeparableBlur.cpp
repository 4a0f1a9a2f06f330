#include "SeparableBlur.h"

#include <Platform/detail/GaussianBlurPlan.h>

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Platform::detail {

namespace {

// The four channels of one pixel as floats, worked on together (one SIMD register). The order
// is the bytes' in memory; every channel is treated alike, so it does not matter which is which.
using Pixel = float __attribute__((vector_size(16)));

#if defined(__SSE2__)
// Four bytes to four floats and back in a handful of instructions: these run once per pixel
// and pass, as often as the taps of a small kernel.
inline Pixel toPixel(QRgb rgb) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i bytes = _mm_cvtsi32_si128(int(rgb));
    return Pixel(_mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero)));
}

// Rounded half up (the levels are never negative) and held to 0 … 255.
inline QRgb toRgb(Pixel pixel) {
    const __m128i levels = _mm_cvttps_epi32(__m128(pixel + 0.5f));
    const __m128i words = _mm_packs_epi32(levels, levels);
    return QRgb(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
}
#else
inline Pixel toPixel(QRgb rgb) {
    return Pixel{float(rgb & 0xff), float((rgb >> 8) & 0xff), float((rgb >> 16) & 0xff), float(rgb >> 24)};
}

inline QRgb toRgb(Pixel pixel) {
    const auto channel = [&](int c) { return quint32(std::clamp(pixel[c] + 0.5f, 0.0f, 255.0f)); };
    return channel(0) | channel(1) << 8 | channel(2) << 16 | channel(3) << 24;
}
#endif

// One half of a normalised Gaussian kernel: the centre weight, then the weight at distances
// 1 … ⌈3σ⌉ (the same on both sides).
std::vector<float> halfKernel(double sigma) {
    const int half = blurSpread(sigma);
    std::vector<double> weights(size_t(half) + 1);
    double sum = 0;
    for (int i = 0; i <= half; ++i) {
        weights[size_t(i)] = std::exp(-(i * i) / (2 * sigma * sigma));
        sum += i == 0 ? weights[0] : 2 * weights[size_t(i)];
    }
    std::vector<float> kernel(weights.size());
    std::transform(weights.begin(), weights.end(), kernel.begin(), [&](double w) { return float(w / sum); });
    return kernel;
}

// Blurs a width × height plane of pixels with the kernel along rows, then along columns. Rows
// come in through `load(y, row)` and the blurred ones go out through `store(y, row)`, in order.
// Each row is loaded once, and stored only after it and every row its blur needs were loaded,
// so both may work on the same memory. Outside the plane counts as transparent.
template <typename Load, typename Store>
void blurSeparable(int width, int height, const std::vector<float>& kernel, Load load, Store store) {
    const int half = int(kernel.size()) - 1;
    const size_t w = size_t(width);
    // The row being read, with `half` transparent pixels on each side for the taps past its ends.
    std::vector<Pixel> line(w + 2 * size_t(half), Pixel{});
    Pixel* const lineStart = line.data() + half;
    // The rows blurred along, the last 2 × half + 1 of them, each at (y mod their count).
    const int ringRows = 2 * half + 1;
    std::vector<Pixel> ring(w * size_t(ringRows));
    std::vector<Pixel> sum(w);
    const auto ringRow = [&](int y) { return ring.data() + w * size_t(y % ringRows); };
    const std::vector<Pixel> clear(w, Pixel{});
    struct Tap {
        float weight;
        const Pixel* above;
        const Pixel* below;
    };
    std::vector<Tap> taps;

    int ready = 0; // rows blurred along so far
    for (int y = 0; y < height; ++y) {
        for (; ready < height && ready <= y + half; ++ready) {
            load(ready, lineStart);
            Pixel* out = ringRow(ready);
            // Four pixels at a time: four independent sums keep the adder busy.
            int x = 0;
            for (; x + 4 <= width; x += 4) {
                const Pixel* in = lineStart + x;
                Pixel s0 = kernel[0] * in[0], s1 = kernel[0] * in[1], s2 = kernel[0] * in[2], s3 = kernel[0] * in[3];
                for (int k = 1; k <= half; ++k) {
                    const float weight = kernel[size_t(k)];
                    s0 += weight * (in[-k] + in[k]);
                    s1 += weight * (in[1 - k] + in[1 + k]);
                    s2 += weight * (in[2 - k] + in[2 + k]);
                    s3 += weight * (in[3 - k] + in[3 + k]);
                }
                out[x] = s0;
                out[x + 1] = s1;
                out[x + 2] = s2;
                out[x + 3] = s3;
            }
            for (; x < width; ++x) {
                const Pixel* in = lineStart + x;
                Pixel s = kernel[0] * in[0];
                for (int k = 1; k <= half; ++k) {
                    s += kernel[size_t(k)] * (in[-k] + in[k]);
                }
                out[x] = s;
            }
        }
        // Down the columns, two taps over the whole row at a time, so that few passes go over
        // the sum. A tap weighs the rows at the same distance above and below together; past
        // the plane's ends it reads clear rows, and the centre is a tap of half weight twice.
        taps.clear();
        taps.push_back({kernel[0] / 2, ringRow(y), ringRow(y)});
        for (int k = 1; k <= half; ++k) {
            taps.push_back({kernel[size_t(k)], y - k >= 0 ? ringRow(y - k) : clear.data(),
                            y + k < height ? ringRow(y + k) : clear.data()});
        }
        size_t t = 0;
        if (taps.size() % 2) {
            const Tap a = taps[0];
            for (size_t x = 0; x < w; ++x) {
                sum[x] = a.weight * (a.above[x] + a.below[x]);
            }
            t = 1;
        } else {
            std::fill(sum.begin(), sum.end(), Pixel{});
        }
        for (; t < taps.size(); t += 2) {
            const Tap a = taps[t];
            const Tap b = taps[t + 1];
            for (size_t x = 0; x < w; ++x) {
                sum[x] += a.weight * (a.above[x] + a.below[x]) + b.weight * (b.above[x] + b.below[x]);
            }
        }
        store(y, sum.data());
    }
}

void blurExactly(QImage& plane, double sigma) {
    const int width = plane.width();
    blurSeparable(
        width, plane.height(), halfKernel(sigma),
        [&](int y, Pixel* row) {
            const auto* source = reinterpret_cast<const QRgb*>(plane.constScanLine(y));
            std::transform(source, source + width, row, toPixel);
        },
        [&](int y, const Pixel* row) { std::transform(row, row + width, reinterpret_cast<QRgb*>(plane.scanLine(y)), toRgb); });
}

// Where each pixel of a line `length` long falls between the pixels of the line shrunk by
// `factor`: the small pixel before it (-1 when none) and how far towards the next one.
struct Between {
    std::vector<int> before;
    std::vector<float> towardsNext;
};

Between between(int length, int factor) {
    Between result{std::vector<int>(size_t(length)), std::vector<float>(size_t(length))};
    for (int x = 0; x < length; ++x) {
        // Small pixel i covers [i·f, (i + 1)·f), so its centre is at (i + ½)·f − ½.
        const double position = (x + 0.5) / factor - 0.5;
        const double before = std::floor(position);
        result.before[size_t(x)] = int(before);
        result.towardsNext[size_t(x)] = float(position - before);
    }
    return result;
}

void blurShrunk(QImage& plane, double sigma) {
    const ShrunkBlur plan = shrunkBlur(sigma);
    const int factor = plan.factor;
    const int width = plane.width();
    const int height = plane.height();
    const int smallWidth = (width + factor - 1) / factor;
    const int smallHeight = (height + factor - 1) / factor;
    const size_t sw = size_t(smallWidth);
    // Two transparent pixels around the small plane, so that stretching reads past its ends.
    const size_t stride = sw + 2;
    std::vector<Pixel> small(stride * (size_t(smallHeight) + 2), Pixel{});
    const auto smallRow = [&](int j) { return small.data() + stride * size_t(j + 1) + 1; };

    // Shrink: each small pixel the mean of its box; the part of a box past the plane is clear.
    const float area = 1.0f / float(factor * factor);
    for (int y = 0; y < height; ++y) {
        const auto* source = reinterpret_cast<const QRgb*>(plane.constScanLine(y));
        Pixel* out = smallRow(y / factor);
        for (int i = 0, x = 0; x < width; ++i) {
            Pixel box{};
            for (const int end = std::min(x + factor, width); x < end; ++x) {
                box += toPixel(source[x]);
            }
            out[i] += box;
        }
    }
    for (int j = 0; j < smallHeight; ++j) {
        Pixel* row = smallRow(j);
        for (size_t i = 0; i < sw; ++i) {
            row[i] *= area;
        }
    }

    blurSeparable(
        smallWidth, smallHeight, halfKernel(plan.sigma),
        [&](int j, Pixel* row) { std::copy_n(smallRow(j), sw, row); },
        [&](int j, const Pixel* row) { std::copy_n(row, sw, smallRow(j)); });

    // Stretch back: linear between the small pixels, down then along.
    const Between across = between(width, factor);
    const Between down = between(height, factor);
    std::vector<Pixel> column(stride);
    for (int y = 0; y < height; ++y) {
        const int before = down.before[size_t(y)];
        const float t = down.towardsNext[size_t(y)];
        const Pixel* upper = smallRow(before) - 1;
        const Pixel* lower = smallRow(before + 1) - 1;
        for (size_t i = 0; i < stride; ++i) {
            column[i] = (1 - t) * upper[i] + t * lower[i];
        }
        auto* out = reinterpret_cast<QRgb*>(plane.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const Pixel* left = column.data() + 1 + across.before[size_t(x)];
            const float s = across.towardsNext[size_t(x)];
            out[x] = toRgb((1 - s) * left[0] + s * left[1]);
        }
    }
}

} // namespace

void blurPremultiplied(QImage& plane, double sigma) {
    if (sigma <= directBlurRadius) {
        blurExactly(plane, sigma);
    } else {
        blurShrunk(plane, sigma);
    }
}

} // namespace Platform::detail
