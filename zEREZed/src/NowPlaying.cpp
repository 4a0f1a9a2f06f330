/*
 * Keeps one process-wide center in a function-local static, built on first use and null until the
 * setter stores one.
 */
#include <zEREZed/NowPlaying.h>

namespace zEREZed {

namespace {
std::shared_ptr<NowPlayingCenter>& sharedCenter() {
    static std::shared_ptr<NowPlayingCenter> center;
    return center;
}
} // namespace

std::shared_ptr<NowPlayingCenter> sharedNowPlayingCenter() {
    return sharedCenter();
}

void setSharedNowPlayingCenter(std::shared_ptr<NowPlayingCenter> center) {
    sharedCenter() = std::move(center);
}

} // namespace zEREZed
