#include <zEREZed/Screens/MediaClipPlayer.h>

#include <QAudioOutput>
#include <QBuffer>
#include <QMediaPlayer>
#include <QUrl>

#include <optional>

namespace zEREZed {

namespace {

class MediaClipPlayer final : public ClipAudioPlayer {
public:
    explicit MediaClipPlayer(const QByteArray& data) : m_data(data) {
        m_buffer.setData(m_data);
        m_buffer.open(QIODevice::ReadOnly);
        m_player.setAudioOutput(&m_output);
        QObject::connect(&m_player, &QMediaPlayer::mediaStatusChanged, &m_player,
                         [this](QMediaPlayer::MediaStatus status) {
                             if (status == QMediaPlayer::LoadedMedia && m_pendingPosition) {
                                 // A position asked for before the file was read applies now.
                                 m_player.setPosition(*m_pendingPosition);
                                 m_pendingPosition.reset();
                             }
                             if (status == QMediaPlayer::EndOfMedia && m_finished) {
                                 m_finished();
                             }
                         });
        m_player.setSourceDevice(&m_buffer, QUrl(QStringLiteral("clip")));
    }
    ~MediaClipPlayer() override {
        QObject::disconnect(&m_player, nullptr, nullptr, nullptr);
        m_player.stop();
    }

    double currentTime() const override {
        return (m_pendingPosition ? *m_pendingPosition : m_player.position()) / 1000.0;
    }
    void setCurrentTime(double seconds) override {
        const auto position = static_cast<qint64>(seconds * 1000);
        if (m_player.mediaStatus() == QMediaPlayer::LoadingMedia || m_player.mediaStatus() == QMediaPlayer::NoMedia) {
            m_pendingPosition = position;
        }
        if (m_player.playbackState() == QMediaPlayer::PlayingState) {
            // Qt 6.4's FFmpeg back end stalls a file moved while it plays: its position stands
            // still and its end never comes. Paused around the move, it plays on.
            m_player.pause();
            m_player.setPosition(position);
            m_player.play();
            return;
        }
        m_player.setPosition(position);
    }
    bool isPlaying() const override { return m_player.playbackState() == QMediaPlayer::PlayingState; }
    void play() override { m_player.play(); }
    void pause() override { m_player.pause(); }
    void stop() override { m_player.stop(); }
    void setRate(float rate) override { m_player.setPlaybackRate(rate); }
    float rate() const override { return static_cast<float>(m_player.playbackRate()); }
    std::optional<double> duration() const override {
        // The back end knows the length once it has read the file's header.
        const qint64 milliseconds = m_player.duration();
        return milliseconds > 0 ? std::optional<double>(milliseconds / 1000.0) : std::nullopt;
    }
    void setFinishedHandler(std::function<void()> handler) override { m_finished = std::move(handler); }

private:
    QByteArray m_data;
    QBuffer m_buffer;
    QAudioOutput m_output;
    QMediaPlayer m_player;
    std::optional<qint64> m_pendingPosition;
    std::function<void()> m_finished;
};

} // namespace

bool looksLikeAudio(const QByteArray& data) {
    if (data.size() < 12) {
        return false;
    }
    const auto byte = [&](int i) { return static_cast<unsigned char>(data.at(i)); };
    return (data.startsWith("RIFF") && data.mid(8, 4) == "WAVE") || data.startsWith("ID3") ||
           (byte(0) == 0xFF && (byte(1) & 0xE0) == 0xE0) || data.mid(4, 4) == "ftyp" || data.startsWith("OggS") ||
           data.startsWith("fLaC");
}

namespace {

// The players are made on the FFmpeg back end, which ships with Qt Multimedia: Qt's default
// here, GStreamer, crashes making a player where GStreamer's base plugins are missing, and
// without decoder plugins plays no MP3 or AAC. Qt reads the variable when the first player is
// made; it is set as the program starts, before any thread that reads the environment runs
// (the C library's environment has no lock). Whoever set the variable still chooses.
[[maybe_unused]] const bool ffmpegBackendChosen = [] {
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) {
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    }
    return true;
}();

} // namespace

ClipAudioPlayerFactory mediaClipPlayerFactory() {
    return [](const QByteArray& data) -> std::shared_ptr<ClipAudioPlayer> {
        if (!looksLikeAudio(data)) {
            return nullptr;
        }
        return std::make_shared<MediaClipPlayer>(data);
    };
}

} // namespace zEREZed
