/*
 * Starts a mail to one of the app's own addresses, through the system's mail program or another
 * installed one. The choice is made from a list of usable clients with the system's program at its
 * head: that one or a sole client opens directly, and otherwise the user picks from a list. Both
 * ways end in the same open step, which either builds a draft with attachments or hands another
 * program plain text. Failures to find or open a program are logged, apart from the case where the
 * system's mail is required, which shows an alert.
 */
#include <Utilities/MailComposer.h>

#include <Utilities/UtilitiesStrings.h>

#include <Fundrel/Controls.h>

#include <Lexora/L10nGlobal.h>

#include <Platform/UI/UIAlertController.h>

namespace Utilities {

// A client without third-party details stands for the system's mail program.
QString MailComposer::EmailClient::displayName() const {
    return thirdParty ? thirdParty->name : QStringLiteral("Mail");
}

MailComposer::MailComposer(std::shared_ptr<SystemMailComposer> systemMail, std::shared_ptr<MailClientLauncher> launcher)
    : m_systemMail(std::move(systemMail)), m_launcher(std::move(launcher)) {}

QString MailComposer::address(Recipient recipient) {
    switch (recipient) {
    case Recipient::support: return QStringLiteral("support@kaviro.app");
    case Recipient::feedback: return QStringLiteral("feedback@kaviro.app");
    case Recipient::translations: return QStringLiteral("translations@kaviro.app");
    }
    // Reached for a value outside the enumeration, which then goes to support.
    return QStringLiteral("support@kaviro.app");
}

// The order matters: the system's program comes first when it can send, and presentMailComposer
// looks at the front of the list alone to see whether it is there. The others follow in the
// launcher's order, without those not installed.
std::vector<MailComposer::EmailClient> MailComposer::availableEmailClients() const {
    std::vector<EmailClient> clients;
    if (m_systemMail->canSendMail())
        clients.push_back(EmailClient{});
    for (const MailClientInfo& client : m_launcher->knownClients())
        if (m_launcher->isInstalled(client))
            clients.push_back(EmailClient{client});
    return clients;
}

// With both texts the result is the message, an empty line and the support information. With one
// it is that text alone, and with neither there is no body at all, which differs from an empty
// one.
std::optional<QString> MailComposer::thirdPartyBody(const std::optional<QString>& message,
                                                    const std::optional<QString>& supportInformationText) {
    QStringList parts;
    if (message)
        parts << *message;
    if (supportInformationText)
        parts << *supportInformationText;
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral("\n\n"));
}

void MailComposer::presentMailComposer(const std::shared_ptr<Platform::UIViewController>& from,
                                       const std::optional<QString>& subject, const std::optional<QString>& message,
                                       Recipient recipient, bool forceAppleMail,
                                       const std::optional<QString>& supportInformationText,
                                       const std::optional<Attachment>& attachment) {
    // When the system's program is required but cannot send, the user is told so and no other
    // client is offered. When it can send, it heads the list below and is opened directly.
    if (forceAppleMail && !m_systemMail->canSendMail()) {
        showMailRequiredAlert(from);
        return;
    }
    const std::vector<EmailClient> clients = availableEmailClients();
    if (clients.empty()) {
        m_logger.error(QStringLiteral("Mail services are not available"));
        return;
    }
    // The picker is therefore reached when the system's program is not available and at least two
    // others are installed.
    if (clients.front().isAppleMail() || clients.size() == 1) {
        open(clients.front(), from, subject, message, recipient, supportInformationText, attachment);
        return;
    }
    // By UIKit's rules an action sheet on an iPad needs a popover anchor, and none is set here; an
    // alert needs none.
    auto list = std::make_shared<Platform::UIAlertController>(
        Lexora::L10nGlobal::select(), QString(),
        Fundrel::isPad() ? Platform::UIAlertController::Style::alert : Platform::UIAlertController::Style::actionSheet);
    // The choice comes later, so each action holds copies of the mail's contents and a weak
    // pointer to the composer. If the composer is gone by then, choosing a client does nothing.
    const std::weak_ptr<MailComposer> composer = weak_from_this();
    for (const EmailClient& client : clients) {
        list->addAction(Platform::UIAlertAction(
            client.displayName(), Platform::UIAlertAction::Style::default_,
            [composer, client, from, subject, message, recipient, supportInformationText, attachment](const auto&) {
                if (const auto self = composer.lock())
                    self->open(client, from, subject, message, recipient, supportInformationText, attachment);
            }));
    }
    // Cancelling has no handler, so no mail is started.
    list->addAction(Platform::UIAlertAction(Lexora::L10nGlobal::cancel(), Platform::UIAlertAction::Style::cancel));
    from->present(list, true);
}

// Opens the chosen client with the mail filled in. An attachment reaches the system's program
// alone; for another one it is left out and the support information is joined to the message.
void MailComposer::open(const EmailClient& client, const std::shared_ptr<Platform::UIViewController>&,
                        const std::optional<QString>& subject, const std::optional<QString>& message, Recipient recipient,
                        const std::optional<QString>& supportInformationText, const std::optional<Attachment>& attachment) {
    if (client.thirdParty) {
        // Another mail program takes no file: the support information goes into the body.
        m_launcher->compose(*client.thirdParty, address(recipient), subject, thirdPartyBody(message, supportInformationText),
                            {}, {}, [](bool) {});
        return;
    }
    // The draft starts without attachments. The caller's file is added first, then the support
    // information as a UTF-8 text file, so a mail with both carries two and the message itself
    // stays as written.
    MailDraft draft{{address(recipient)}, subject, message, {}};
    if (attachment)
        draft.attachments.push_back(*attachment);
    if (supportInformationText)
        draft.attachments.push_back(
            {supportInformationText->toUtf8(), QStringLiteral("text/plain"), QStringLiteral("support_information")});
    // A refusal is written to the log, and the user sees no alert for it.
    if (!m_systemMail->compose(draft))
        m_logger.error(QStringLiteral("The system's mail program could not be opened"));
}

// The alert just informs: its single button closes it, and the mail is not tried again afterwards.
void MailComposer::showMailRequiredAlert(const std::shared_ptr<Platform::UIViewController>& from) {
    auto alert = std::make_shared<Platform::UIAlertController>(L10n::MailComposer::ContactUs::MailRequired::title(),
                                                               L10n::MailComposer::ContactUs::MailRequired::message(),
                                                               Platform::UIAlertController::Style::alert);
    alert->addAction(Platform::UIAlertAction(Lexora::L10nGlobal::close(), Platform::UIAlertAction::Style::cancel));
    from->present(alert, true);
}

} // namespace Utilities
