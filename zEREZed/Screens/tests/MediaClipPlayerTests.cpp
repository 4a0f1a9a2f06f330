/*
 * Tests the two factories that give the reader its sound: one makes players for recorded clips,
 * the other a speech synthesizer. Clip data is first judged by its leading bytes, and data that is
 * not audio yields no player. The tests start no playback or speech and look only at state that
 * can be read without sound.
 */
#include <zEREZed/Screens/MediaClipPlayer.h>
#include <zEREZed/Screens/SystemSpeechSynthesizer.h>

#include <Platform/Testing/EnvironmentEntries.h>

#include <QStringList>
#include <QtEndian>

#include <gtest/gtest.h>

#include "TestWav.h"

using namespace zEREZed;

namespace {

QByteArray wav(int samples) { return testbooks::monoWav(samples); }

} // namespace

TEST(MediaClipPlayer, OnlyAudioFilesGetAPlayer) {
    // The lengths are given because the data holds zero bytes; without them QByteArray would stop
    // at the first. The MP4 literal is split after \x20 because the "f" of "ftyp" would otherwise
    // be read as another hex digit. RIFF by itself is not enough, since an AVI file begins with it
    // too.
    const std::pair<QByteArray, bool> cases[] = {
        {wav(800), true},
        {QByteArray("ID3\x04\0\0\0\0\0\0\0\0", 12), true},
        {QByteArray("\xFF\xFB\x90\x64\0\0\0\0\0\0\0\0", 12), true},
        {QByteArray("\0\0\0\x20" "ftypM4A \0\0\0\0", 16), true},
        {QByteArray("OggS\0\x02\0\0\0\0\0\0", 12), true},
        {QByteArray("fLaC\0\0\0\x22\0\0\0\0", 12), true},
        {QByteArray("RIFF\0\0\0\0AVI LIST", 16), false},
        {QByteArray("<html>not audio</html>"), false},
        {QByteArray(), false},
        {QByteArray("RIFF"), false},
    };
    for (const auto& [data, audio] : cases) {
        EXPECT_EQ(looksLikeAudio(data), audio) << data.left(8).toHex().toStdString();
    }
    const ClipAudioPlayerFactory factory = mediaClipPlayerFactory();
    EXPECT_EQ(factory(QByteArray("no audio here")), nullptr);
    const auto player = factory(wav(800));
    ASSERT_NE(player, nullptr);
    EXPECT_FALSE(player->isPlaying());
    player->setRate(1.5f);
    EXPECT_EQ(player->rate(), 1.5f) << "what now playing shows";
}

// The media back end is chosen as the program starts: making players later writes nothing
// to the environment, which other threads (a cover being decoded) may be reading.
TEST(MediaClipPlayer, TheBackEndIsChosenAsTheProgramStarts) {
    EXPECT_FALSE(qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"));
    const QStringList before = Platform::Testing::environmentEntries();
    EXPECT_NE(mediaClipPlayerFactory()(wav(800)), nullptr);
    EXPECT_EQ(Platform::Testing::environmentEntries(), before);
}

TEST(SystemSpeechSynthesizer, RatesAroundTheNormalPace) {
    // The engine's rate is twice the distance from 0.5, held between -1 and 1: 0.56 gives 0.12,
    // and 2 would give 3 but is held at 1.
    const std::pair<float, double> cases[] = {{0.42f, -0.16}, {0.5f, 0}, {0.53f, 0.06}, {0.56f, 0.12}, {0, -1}, {2, 1}};
    for (const auto& [utterance, engine] : cases) {
        EXPECT_NEAR(engineSpeechRate(utterance), engine, 1e-6) << utterance;
    }
    const auto synthesizer = systemSpeechSynthesizerFactory()();
    ASSERT_NE(synthesizer, nullptr);
    EXPECT_FALSE(synthesizer->isSpeaking());
}
