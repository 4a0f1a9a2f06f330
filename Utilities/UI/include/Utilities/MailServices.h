#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Utilities {

/// Starts programs for the mail composer: always with an argument list, never through a
/// shell. Tests give a fake.
class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;
    /// Starts `program` and lets it run on its own; false when it could not be started.
    virtual bool startDetached(const QString& program, const QStringList& arguments) = 0;
    /// Runs `program` to its end and gives what it wrote to standard output; nothing when it
    /// could not run or failed.
    virtual std::optional<QByteArray> output(const QString& program, const QStringList& arguments) = 0;

    /// The real one, on QProcess.
    static std::shared_ptr<ProcessRunner> system();
};

/// A file to attach to a message.
struct MailAttachment {
    QByteArray data;
    QString mimeType;
    QString fileName;
};

/// A message the system's mail program is asked to open.
struct MailDraft {
    QStringList toRecipients;
    std::optional<QString> subject;
    std::optional<QString> body;
    std::vector<MailAttachment> attachments;
};

/// The system's mail composition: the desktop's handler of "mailto:" links, opened through
/// `xdg-email`, which also attaches files.
class SystemMailComposer {
public:
    virtual ~SystemMailComposer() = default;
    /// Whether a program is registered for "mailto:" links.
    virtual bool canSendMail() = 0;
    /// Opens a new message. False when it could not be started (or its files not written).
    virtual bool compose(const MailDraft& draft) = 0;
};

/// `xdg-email` and `xdg-mime` through a process runner. Attachments are written to a folder
/// of their own under `attachmentsFolder` first (the mail program reads them after this has
/// returned, so they stay).
class XdgSystemMailComposer : public SystemMailComposer {
public:
    explicit XdgSystemMailComposer(std::shared_ptr<ProcessRunner> runner = ProcessRunner::system(),
                                   QString attachmentsFolder = {});
    bool canSendMail() override;
    bool compose(const MailDraft& draft) override;

    /// The arguments of `xdg-email` for a draft whose attachments lie at `attachmentPaths`.
    static QStringList xdgEmailArguments(const MailDraft& draft, const QStringList& attachmentPaths);
    /// A safe file name for an attachment: its last path component, without control
    /// characters, "." or "..", else "attachment".
    static QString attachmentFileName(const QString& fileName);

private:
    std::shared_ptr<ProcessRunner> m_runner;
    QString m_attachmentsFolder;
};

/// A mail program other than the system's default, as the launcher knows it.
struct MailClientInfo {
    QString name;       ///< shown to the user
    QString executable; ///< the program started with a "mailto:" link
    bool operator==(const MailClientInfo&) const = default;
};

/// Opens messages in mail programs other than the system's.
class MailClientLauncher {
public:
    virtual ~MailClientLauncher() = default;
    virtual std::vector<MailClientInfo> knownClients() = 0;
    virtual bool isInstalled(const MailClientInfo& client) = 0;
    virtual void compose(const MailClientInfo& client, const QString& recipient, const std::optional<QString>& subject,
                         const std::optional<QString>& body, const QStringList& ccRecipients,
                         const QStringList& bccRecipients, std::function<void(bool opened)> completion) = 0;
};

/// The mail programs of the Linux desktop, each started with a "mailto:" link.
class DesktopMailClientLauncher : public MailClientLauncher {
public:
    explicit DesktopMailClientLauncher(std::shared_ptr<ProcessRunner> runner = ProcessRunner::system());
    std::vector<MailClientInfo> knownClients() override;
    bool isInstalled(const MailClientInfo& client) override;
    void compose(const MailClientInfo& client, const QString& recipient, const std::optional<QString>& subject,
                 const std::optional<QString>& body, const QStringList& ccRecipients, const QStringList& bccRecipients,
                 std::function<void(bool opened)> completion) override;

    /// The "mailto:" link of a message, every field percent-encoded.
    static QString mailtoLink(const QString& recipient, const std::optional<QString>& subject,
                              const std::optional<QString>& body, const QStringList& ccRecipients,
                              const QStringList& bccRecipients);

private:
    std::shared_ptr<ProcessRunner> m_runner;
};

} // namespace Utilities
