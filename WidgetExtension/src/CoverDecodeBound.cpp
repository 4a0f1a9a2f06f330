#include "CoverDecodeBound.h"

#include <Lumetta/CoverImage.h>

#include <Platform/Concurrency/Sleep.h>
#include <Platform/Concurrency/Task.h>

#include <QCryptographicHash>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

namespace Lumetta {

// How a decode is bounded: the decode runs on a thread of its own (neither Qt's readers nor
// our decoders can be stopped midway, and a decode that may last minutes must hold no thread
// of the runtime's pool), a task of the runtime sleeps for the bound, and the caller waits for
// whichever ends first. A decode given up goes on alone and drops its picture when it ends;
// the bytes it was given are remembered, so that they are the placeholder from then on.

namespace {

struct PendingDecode {
    std::mutex mutex;
    std::condition_variable ended;
    bool decoded = false;
    bool overran = false;
    std::optional<Platform::Image> picture;
};

std::atomic<int> decodesRunning{0};

// The decoder a test installed, and the digests of the covers whose decode ran past the bound.
struct Bounds {
    std::mutex mutex;
    CoverDecoder installed;
    std::set<QByteArray> overran;
};

Bounds& bounds() {
    static Bounds shared;
    return shared;
}

CoverDecoder currentDecoder() {
    std::lock_guard lock(bounds().mutex);
    return bounds().installed ? bounds().installed : CoverDecoder(decodeCover);
}

// Starts the decode on a thread of its own; false when no thread could be made.
bool startDecoding(std::shared_ptr<PendingDecode> pending, CoverDecoder decoder, const QByteArray& bytes, double side,
                   qint64 maxPixels) {
    ++decodesRunning;
    try {
        std::thread([pending = std::move(pending), decoder = std::move(decoder), bytes = QByteArray(bytes), side, maxPixels]() mutable {
            {
                std::optional<Platform::Image> picture = decoder(bytes, side, maxPixels);
                std::lock_guard lock(pending->mutex);
                pending->picture = std::move(picture);
                pending->decoded = true;
                pending->ended.notify_all();
            }
            // Let go of all of it before it stops being counted: a host that sees no decode
            // running ends normally, and its exit handlers must find nothing of this in use.
            pending.reset();
            decoder = nullptr;
            bytes = QByteArray();
            --decodesRunning;
        }).detach();
        return true;
    } catch (const std::system_error&) {
        --decodesRunning;
        return false;
    }
}

} // namespace

void setCoverDecoder(CoverDecoder decoder) {
    std::lock_guard lock(bounds().mutex);
    bounds().installed = std::move(decoder);
}

int runningCoverDecodes() { return decodesRunning.load(); }

std::optional<Platform::Image> decodeCoverWithinBound(const QByteArray& bytes, double side, qint64 maxPixels) {
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    {
        std::lock_guard lock(bounds().mutex);
        if (bounds().overran.contains(digest)) return std::nullopt;
    }
    const CoverDecoder decoder = currentDecoder();
    auto pending = std::make_shared<PendingDecode>();
    if (!startDecoding(pending, decoder, bytes, side, maxPixels)) return decoder(bytes, side, maxPixels);
    const Platform::Task<void> bound = Platform::Task<void>::detached([pending]() -> Platform::Async<void> {
        co_await Platform::sleepFor(coverDecodeBound);
        std::lock_guard lock(pending->mutex);
        pending->overran = true;
        pending->ended.notify_all();
    });

    std::unique_lock lock(pending->mutex);
    pending->ended.wait(lock, [&pending] { return pending->decoded || pending->overran; });
    // A decode that ended as the bound passed still counts.
    const bool decoded = pending->decoded;
    std::optional<Platform::Image> picture = decoded ? std::move(pending->picture) : std::nullopt;
    lock.unlock();
    bound.cancel();
    if (!decoded) {
        std::lock_guard boundsLock(bounds().mutex);
        bounds().overran.insert(digest);
    }
    return picture;
}

} // namespace Lumetta
