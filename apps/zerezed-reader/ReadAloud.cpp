#include "ReadAloud.h"

#include <zEREZed/AudioPlayer.h>
#include <zEREZed/Screens/ReaderContainer.h>

#include <Platform/Concurrency/MainActor.h>

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <optional>

namespace host {

namespace {

constexpr int stallSeconds = 30;

QString clipText(const zEREZed::AudioPlayer& player) {
    const auto seconds = [](std::optional<double> value) {
        return value ? QString::number(*value, 'f', 3) : QStringLiteral("?");
    };
    if (player.isTextToSpeech()) {
        return QStringLiteral("%1 (speech)").arg(player.currentHref().value_or(QString()));
    }
    return QStringLiteral("%1#%2 %3 %4-%5")
        .arg(player.currentHref().value_or(QString()), player.currentFragment().value_or(QString()),
             player.currentAudioFile().value_or(QString()), seconds(player.currentBeginTime()),
             seconds(player.currentEndTime()));
}

} // namespace

ReadAloudOutcome readAloud(zEREZed::ReaderContainer& container, int clips, int seconds,
                           const std::function<void(const QString&)>& report) {
    ReadAloudOutcome outcome;
    const auto player = std::dynamic_pointer_cast<zEREZed::AudioPlayer>(container.audioPlayer());
    if (!player) {
        return outcome; // the book has no media overlays and speech is off
    }
    outcome.started = true;
    player->play();

    // Wall time here: the sound plays at its real pace, and this is a program, not a test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    QTimer tick; // wakes the loop now and then, so that it sees the deadline and each clip
    tick.start(20);
    bool wasPlaying = false;
    QString last;
    // A player that says it plays but moves to no next clip (an audio file it cannot read)
    // has stalled.
    auto lastChange = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < deadline) {
        if (std::chrono::steady_clock::now() - lastChange > std::chrono::seconds(stallSeconds)) {
            outcome.stalled = true;
            break;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        Platform::MainExecutor::shared().drain();
        // A player may play before its first clip (speech moving past a page with nothing to say).
        const bool hasClip = player->isTextToSpeech() || player->currentAudioFile().has_value();
        if (player->playing()) {
            wasPlaying = true;
            const QString clip = clipText(*player);
            if (hasClip && clip != last) {
                last = clip;
                lastChange = std::chrono::steady_clock::now();
                ++outcome.clips;
                report(QStringLiteral("clip %1: %2").arg(outcome.clips).arg(clip));
            }
        } else if (wasPlaying) {
            outcome.ended = true;
            break;
        }
        if (outcome.clips > clips) {
            break; // the next one began: the asked ones have played
        }
    }
    return outcome;
}

} // namespace host
