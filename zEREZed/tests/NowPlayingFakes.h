/*
 * Stands in for the system's now-playing centre in tests: what it is told is kept in order, and
 * handlers are kept by command and id. A test reads the records directly and calls `send` to play
 * the system's part.
 */
#pragma once

#include <zEREZed/NowPlaying.h>

#include <map>
#include <vector>

namespace zEREZed::testbooks {

/// A now-playing centre that records what it is told and sends commands as the test asks.
struct FakeNowPlaying final : NowPlayingCenter {
    void beginReceivingRemoteControlEvents() override { ++listeners; }
    void endReceivingRemoteControlEvents() override { --listeners; }
    void setNowPlayingInfo(const NowPlayingInfo& info) override { infos.push_back(info); }
    void setPlaybackState(NowPlayingPlaybackState state) override { states.push_back(state); }
    RemoteCommandTarget addHandler(RemoteCommand command,
                                   std::function<RemoteCommandHandlerStatus()> handler) override {
        const int id = ++lastId;
        handlers[command][id] = std::move(handler);
        ++additions[command];
        // Holds a bare `this`, so the fake must still exist when this runs.
        return RemoteCommandTarget([this, command, id] { handlers[command].erase(id); });
    }

    /// Runs the command's handlers; failed when it has none.
    RemoteCommandHandlerStatus send(RemoteCommand command) {
        auto status = RemoteCommandHandlerStatus::commandFailed;
        // A copy, so a handler may add or remove handlers while the loop runs.
        const auto current = handlers[command];
        for (const auto& entry : current) {
            status = entry.second();
        }
        return status;
    }
    std::size_t handlerCount() const {
        std::size_t count = 0;
        for (const auto& entry : handlers) {
            count += entry.second.size();
        }
        return count;
    }

    int listeners = 0;
    int lastId = 0;
    std::vector<NowPlayingInfo> infos;
    std::vector<NowPlayingPlaybackState> states;
    std::map<RemoteCommand, std::map<int, std::function<RemoteCommandHandlerStatus()>>> handlers;
    // Never lowered on removal, so a second registration shows even after the first handler has
    // gone.
    std::map<RemoteCommand, int> additions;
};

} // namespace zEREZed::testbooks
