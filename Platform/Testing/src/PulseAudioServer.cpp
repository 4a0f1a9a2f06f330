#include <Platform/Testing/PulseAudioServer.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <algorithm>

namespace Platform::Testing {

namespace {

// What the daemon logs once its modules are loaded and its socket listens.
constexpr char readyLine[] = "Daemon startup complete.";
// Only a guard against a daemon that hangs; readiness itself is the log line above.
constexpr int startGuardMs = 60'000;
constexpr int stopGuardMs = 30'000;

} // namespace

PulseAudioServer::PulseAudioServer() : m_folder(QDir::tempPath() + QStringLiteral("/pulse-XXXXXX")) {
    start();
}

PulseAudioServer::~PulseAudioServer() {
    if (!m_daemon || m_daemon->state() == QProcess::NotRunning) {
        return;
    }
    m_daemon->terminate();
    if (!m_daemon->waitForFinished(stopGuardMs)) {
        m_daemon->kill();
        m_daemon->waitForFinished(stopGuardMs);
    }
}

QString PulseAudioServer::address() const {
    return QStringLiteral("unix:") + m_folder.filePath(QStringLiteral("native"));
}

void PulseAudioServer::useInThisProcess() const {
    if (!m_running) {
        return;
    }
    qputenv("PULSE_SERVER", address().toLocal8Bit());
    // Keeps the client from reading or writing a cookie in the user's home.
    qputenv("PULSE_COOKIE", m_folder.filePath(QStringLiteral("cookie")).toLocal8Bit());
}

void PulseAudioServer::fail(const QString& why) {
    m_running = false;
    m_failure = why;
}

void PulseAudioServer::start() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (program.isEmpty()) {
        return fail(QStringLiteral("no pulseaudio program on PATH (Debian package pulseaudio)"));
    }
    if (!m_folder.isValid()) {
        return fail(QStringLiteral("no temporary folder: ") + m_folder.errorString());
    }

    // Every folder the daemon would use is the temporary one; no session bus, no display.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "PULSE_RUNTIME_PATH",
                             "PULSE_STATE_PATH"}) {
        environment.insert(QString::fromLatin1(name), m_folder.path());
    }
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));

    m_daemon = std::make_unique<QProcess>();
    m_daemon->setProcessEnvironment(environment);
    m_daemon->setWorkingDirectory(m_folder.path());
    m_daemon->setProcessChannelMode(QProcess::MergedChannels);
    m_daemon->start(program, {
        QStringLiteral("--no-cpu-limit"),
        QStringLiteral("-n"), // no default script: only the modules below
        QStringLiteral("--daemonize=no"),
        QStringLiteral("--system=no"),
        QStringLiteral("--exit-idle-time=-1"),
        QStringLiteral("--use-pid-file=no"),
        QStringLiteral("--high-priority=no"),
        QStringLiteral("--realtime=no"),
        QStringLiteral("--log-target=stderr"),
        QStringLiteral("--log-level=info"),
        QStringLiteral("--load=module-null-sink sink_name=tests"),
        QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") +
            m_folder.filePath(QStringLiteral("native")),
    });
    if (!m_daemon->waitForStarted(startGuardMs)) {
        return fail(QStringLiteral("pulseaudio did not start: ") + m_daemon->errorString());
    }

    QByteArray log;
    const QDeadlineTimer guard(startGuardMs);
    while (!log.contains(readyLine)) {
        if (m_daemon->state() == QProcess::NotRunning ||
            !m_daemon->waitForReadyRead(int(std::max<qint64>(1, guard.remainingTime())))) {
            log += m_daemon->readAll();
            if (log.contains(readyLine)) {
                break;
            }
            return fail(QStringLiteral("pulseaudio did not become ready: ") +
                        QString::fromLocal8Bit(log.right(2000)).trimmed());
        }
        log += m_daemon->readAll();
    }
    // The daemon goes on logging (a few lines per client); read and drop it so that the pipe
    // never fills.
    QObject::connect(m_daemon.get(), &QProcess::readyRead, m_daemon.get(), [daemon = m_daemon.get()] {
        daemon->readAll();
    });
    m_running = true;
}

} // namespace Platform::Testing
