/*
 * Hands mail to the desktop's own programs, either through xdg-email with attachments or by
 * opening a mailto link in a chosen mail client. Both ways start their program through a
 * ProcessRunner, so success means that a program was started, not that a message was sent. The
 * xdg-email way first writes the attachments to files and then passes their paths. The link way
 * carries text fields only.
 */
#include <Utilities/MailServices.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <QUuid>

namespace Utilities {

namespace {

class QtProcessRunner : public ProcessRunner {
public:
    bool startDetached(const QString& program, const QStringList& arguments) override {
        return QProcess::startDetached(program, arguments);
    }
    // Blocks the caller while it waits up to five seconds for the program to end. A program that
    // cannot be started, times out, crashes or exits with a non-zero code gives std::nullopt,
    // while one that succeeds silently gives an empty array.
    std::optional<QByteArray> output(const QString& program, const QStringList& arguments) override {
        QProcess process;
        process.start(program, arguments);
        // A query of the desktop's settings: it answers at once or not at all.
        if (!process.waitForFinished(5000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return std::nullopt;
        return process.readAllStandardOutput();
    }
};

// Escapes reserved characters so that a value cannot be read as link syntax: "a&b" becomes
// "a%26b". The escaped text is plain ASCII, so the Latin-1 conversion loses nothing.
QString encoded(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

// Created at the first call and then shared by all callers.
std::shared_ptr<ProcessRunner> ProcessRunner::system() {
    static const auto runner = std::make_shared<QtProcessRunner>();
    return runner;
}

XdgSystemMailComposer::XdgSystemMailComposer(std::shared_ptr<ProcessRunner> runner, QString attachmentsFolder)
    : m_runner(std::move(runner)), m_attachmentsFolder(std::move(attachmentsFolder)) {
    if (m_attachmentsFolder.isEmpty())
        m_attachmentsFolder = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).filePath(QStringLiteral("MailComposer"));
}

bool XdgSystemMailComposer::canSendMail() {
    const std::optional<QByteArray> handler =
        m_runner->output(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                                      QStringLiteral("x-scheme-handler/mailto")});
    // Blank output from a successful query means that no handler is set, so the line end is
    // trimmed before the test.
    return handler && !handler->trimmed().isEmpty();
}

// Reduces a name to one that stays inside its folder: "a/b.pdf" becomes "b.pdf", and "a/", "." and
// ".." become "attachment". NUL has to be removed before the loop, which would otherwise turn it
// into an underscore like the other control characters.
QString XdgSystemMailComposer::attachmentFileName(const QString& fileName) {
    QString name = fileName.section(u'/', -1);
    name.remove(QChar(0));
    for (QChar& c : name)
        if (c.category() == QChar::Other_Control)
            c = u'_';
    if (name.isEmpty() || name == u"." || name == u"..")
        return QStringLiteral("attachment");
    return name;
}

// An absent subject or body leaves its option out, while an empty one is still passed. Each value
// is an argument of its own, so spaces and quotes need no escaping. The recipients come last,
// after the options.
QStringList XdgSystemMailComposer::xdgEmailArguments(const MailDraft& draft, const QStringList& attachmentPaths) {
    QStringList arguments{QStringLiteral("--utf8")};
    if (draft.subject)
        arguments << QStringLiteral("--subject") << *draft.subject;
    if (draft.body)
        arguments << QStringLiteral("--body") << *draft.body;
    for (const QString& path : attachmentPaths)
        arguments << QStringLiteral("--attach") << path;
    arguments << draft.toRecipients;
    return arguments;
}

// The attachment files are left on disk, because the detached program may read them after this
// returns. False means that a file could not be written or the program could not be started.
bool XdgSystemMailComposer::compose(const MailDraft& draft) {
    QStringList paths;
    if (!draft.attachments.empty()) {
        // One folder per message, so that two attachments of the same name never meet.
        const QDir folder(QDir(m_attachmentsFolder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces)));
        if (!QDir().mkpath(folder.path()))
            return false;
        QStringList used;
        for (const MailAttachment& attachment : draft.attachments) {
            QString name = attachmentFileName(attachment.fileName);
            // The number goes in front so that the extension survives: three files named "a.txt"
            // become "a.txt", "2 a.txt" and "3 a.txt".
            for (int copy = 2; used.contains(name); ++copy)
                name = QStringLiteral("%1 %2").arg(copy).arg(attachmentFileName(attachment.fileName));
            used << name;
            QSaveFile file(folder.filePath(name));
            // QSaveFile puts the file under its final name only on commit, so the path must not be
            // handed on before that. Comparing the sizes catches a short write.
            if (!file.open(QIODevice::WriteOnly) || file.write(attachment.data) != attachment.data.size() || !file.commit())
                return false;
            paths << file.fileName();
        }
    }
    return m_runner->startDetached(QStringLiteral("xdg-email"), xdgEmailArguments(draft, paths));
}

DesktopMailClientLauncher::DesktopMailClientLauncher(std::shared_ptr<ProcessRunner> runner) : m_runner(std::move(runner)) {}

std::vector<MailClientInfo> DesktopMailClientLauncher::knownClients() {
    return {{QStringLiteral("Thunderbird"), QStringLiteral("thunderbird")},
            {QStringLiteral("Evolution"), QStringLiteral("evolution")},
            {QStringLiteral("Geary"), QStringLiteral("geary")},
            {QStringLiteral("KMail"), QStringLiteral("kmail")},
            {QStringLiteral("Claws Mail"), QStringLiteral("claws-mail")}};
}

bool DesktopMailClientLauncher::isInstalled(const MailClientInfo& client) {
    return !QStandardPaths::findExecutable(client.executable).isEmpty();
}

QString DesktopMailClientLauncher::mailtoLink(const QString& recipient, const std::optional<QString>& subject,
                                              const std::optional<QString>& body, const QStringList& ccRecipients,
                                              const QStringList& bccRecipients) {
    QStringList fields;
    if (subject)
        fields << QStringLiteral("subject=") + encoded(*subject);
    if (body)
        fields << QStringLiteral("body=") + encoded(*body);
    if (!ccRecipients.isEmpty())
        fields << QStringLiteral("cc=") + encoded(ccRecipients.join(u','));
    if (!bccRecipients.isEmpty())
        fields << QStringLiteral("bcc=") + encoded(bccRecipients.join(u','));
    // The separator of the address is put back after escaping, so that the recipient keeps its
    // usual form. Only this part is treated so; the fields stay fully escaped.
    QString link = QStringLiteral("mailto:") + encoded(recipient).replace(QStringLiteral("%40"), QStringLiteral("@"));
    if (!fields.isEmpty())
        link += u'?' + fields.join(u'&');
    return link;
}

// The completion is optional and runs before this returns, with the result of the launch.
void DesktopMailClientLauncher::compose(const MailClientInfo& client, const QString& recipient,
                                        const std::optional<QString>& subject, const std::optional<QString>& body,
                                        const QStringList& ccRecipients, const QStringList& bccRecipients,
                                        std::function<void(bool opened)> completion) {
    const bool opened =
        m_runner->startDetached(client.executable, {mailtoLink(recipient, subject, body, ccRecipients, bccRecipients)});
    if (completion)
        completion(opened);
}

} // namespace Utilities
