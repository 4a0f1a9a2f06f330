#include "ReadAloud.h"
#include "ReadAloudProgress.h"

#include <zEREZed/AudioPlayer.h>
#include <zEREZed/Screens/ReaderContainer.h>

#include <Platform/Concurrency/MainActor.h>

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <optional>

namespace host {

namespace {

constexpr auto stallLimit = std::chrono::seconds(30);

QString clipText(const zEREZed::AudioPlayer& player) {
    const auto seconds = [](std::optional<double> value) {
        return value ? QString::number(*value, 'f', 3) : QStringLiteral("?");
    };
    if (player.isTextToSpeech()) {
        return QStringLiteral("%1 (speech)").arg(player.currentHref().value_or(QString()));
    }
    return QStringLiteral("%1#%2 %3 %4-%5")
        .arg(player.currentHref().value_or(QString()), fragmentId(player.currentFragment().value_or(QString())),
             player.currentAudioFile().value_or(QString()), seconds(player.currentBeginTime()),
             seconds(player.currentEndTime()));
}

ReadingProgress progressOf(const zEREZed::AudioPlayer& player) {
    ReadingProgress progress;
    progress.clipsStarted = player.clipsStarted();
    if (!player.isTextToSpeech() && player.player()) {
        progress.position = player.player()->currentTime();
    }
    progress.speaking = player.synthesizer() && player.synthesizer()->isSpeaking();
    return progress;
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
    const quint64 before = player->clipsStarted();
    // A player that says it plays but goes nowhere (an audio file it cannot read, a page that
    // never hands out its sentences) has stalled; a long clip or sentence has not.
    bool stalled = false;
    StallGuard guard(stallLimit, [&stalled] { stalled = true; });
    guard.observe(progressOf(*player));
    player->play();

    // Wall time here: the sound plays at its real pace, and this is a program, not a test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    QTimer tick; // wakes the loop now and then, so that it sees the deadline and each clip
    tick.start(20);
    bool wasPlaying = false;
    while (std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        Platform::MainExecutor::shared().drain();
        if (const int begun = int(player->clipsStarted() - before); begun != outcome.clips) {
            outcome.clips = begun;
            report(QStringLiteral("clip %1: %2").arg(outcome.clips).arg(clipText(*player)));
        }
        if (player->playing()) {
            wasPlaying = true;
        } else if (wasPlaying) {
            outcome.ended = true;
            break;
        }
        guard.observe(progressOf(*player));
        if (stalled) {
            outcome.stalled = true;
            break;
        }
        if (outcome.clips > clips) {
            break; // the next one began: the asked ones have played
        }
    }
    return outcome;
}

} // namespace host
