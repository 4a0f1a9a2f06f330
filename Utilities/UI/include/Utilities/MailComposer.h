#pragma once

#include <Utilities/MailServices.h>

#include <Fundrel/Logger.h>

#include <QString>

#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace Platform {
class UIViewController;
}

namespace Utilities {

/// Opens a pre-filled message to one of the maker's addresses: in the system's mail program
/// when one is set up (only it takes files), else in another installed mail program, chosen
/// from a list when there are several. Make it with `std::make_shared` and keep it while a list
/// is on screen (the list holds it weakly). Main thread only.
class MailComposer : public std::enable_shared_from_this<MailComposer> {
public:
    enum class Recipient { support, feedback, translations };
    using Attachment = MailAttachment;

    /// A way of sending mail: the system's mail program, or another one.
    struct EmailClient {
        std::optional<MailClientInfo> thirdParty; ///< none: the system's ("appleMail")
        bool isAppleMail() const { return !thirdParty; }
        /// "Mail" for the system's, the program's name otherwise.
        QString displayName() const;
        bool operator==(const EmailClient&) const = default;
    };

    explicit MailComposer(std::shared_ptr<SystemMailComposer> systemMail = std::make_shared<XdgSystemMailComposer>(),
                          std::shared_ptr<MailClientLauncher> launcher = std::make_shared<DesktopMailClientLauncher>());

    /// The maker's address for a recipient.
    static QString address(Recipient recipient);

    /// The clients to offer, in order: the system's when it can send, then each installed
    /// program the launcher knows, in its order.
    std::vector<EmailClient> availableEmailClients() const;

    /// See the class comment. With `forceAppleMail` and no system mail the "Mail app required"
    /// alert is shown; with no way to send mail at all, "Mail services are not available" is
    /// logged and nothing shown. Alerts are presented from `from`, animated.
    void presentMailComposer(const std::shared_ptr<Platform::UIViewController>& from,
                             const std::optional<QString>& subject, const std::optional<QString>& message,
                             Recipient recipient, bool forceAppleMail,
                             const std::optional<QString>& supportInformationText,
                             const std::optional<Attachment>& attachment);

    /// The body another mail program gets: the message and the support information, those of
    /// the two that are present, joined by a blank line; none when both are absent.
    static std::optional<QString> thirdPartyBody(const std::optional<QString>& message,
                                                 const std::optional<QString>& supportInformationText);

private:
    void open(const EmailClient& client, const std::shared_ptr<Platform::UIViewController>& from,
              const std::optional<QString>& subject, const std::optional<QString>& message, Recipient recipient,
              const std::optional<QString>& supportInformationText, const std::optional<Attachment>& attachment);
    void showMailRequiredAlert(const std::shared_ptr<Platform::UIViewController>& from);

    std::shared_ptr<SystemMailComposer> m_systemMail;
    std::shared_ptr<MailClientLauncher> m_launcher;
    Fundrel::Logger m_logger{QStringLiteral("Utilities/MailComposer.cpp"), QStringLiteral("MailComposer")};
};

} // namespace Utilities
