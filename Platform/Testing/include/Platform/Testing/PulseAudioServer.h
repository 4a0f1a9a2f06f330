#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace Platform::Testing {

/// A private PulseAudio server with one null sink, for tests that play sound through the real
/// audio back ends: sound goes nowhere but is consumed at its real pace, so players reach
/// their ends as they would on a speaker. The server lives in a temporary runtime folder of
/// its own and never touches the user's server or settings.
///
/// The constructor starts it and returns once the daemon says it is ready (or has failed);
/// the destructor stops it and removes the folder. Main thread; one at a time per process.
class PulseAudioServer {
public:
    PulseAudioServer();
    ~PulseAudioServer();
    PulseAudioServer(const PulseAudioServer&) = delete;
    PulseAudioServer& operator=(const PulseAudioServer&) = delete;

    bool isRunning() const { return m_running; }
    /// Why the server is not running (for a test's skip message); empty while it runs.
    const QString& failure() const { return m_failure; }
    /// The address clients connect to ("unix:" and the socket's path).
    QString address() const;
    /// Points this process's sound clients at the server (PULSE_SERVER); call before anything
    /// of the process opens an audio connection. Does nothing when the server is not running.
    void useInThisProcess() const;

private:
    void start();
    void fail(const QString& why);

    QTemporaryDir m_folder;
    std::unique_ptr<QProcess> m_daemon;
    bool m_running = false;
    QString m_failure;
};

} // namespace Platform::Testing
