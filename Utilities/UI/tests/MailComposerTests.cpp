/*
 * Follows a mail from MailComposer to the system mail, to another installed program or to a list
 * the user picks from, and then checks how the desktop back ends turn it into a command. The fakes
 * record what they are given, so no program is started. Fixture joins them to a composer and a
 * presenting controller; a test first sets what is available, then presents, then reads the
 * records and the shown alert. Work left on the main queue has to be run before its effects are
 * checked.
 */
#include "UtilitiesUITestSupport.h"

#include <Utilities/MailComposer.h>

#include <Platform/LogCapture.h>
#include <Platform/UI/UIAlertController.h>
#include <Platform/UI/UIViewController.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

using namespace Utilities;

namespace {

// Records every command as one flat list and reports each start as a success, so a test can
// compare whole argument lists without a process.
struct FakeRunner : ProcessRunner {
    std::vector<QStringList> started; // program first, then its arguments
    // Returned by output() for any query; an empty optional plays the part of a query that failed,
    // unlike an answer with no text.
    std::optional<QByteArray> answer;
    std::vector<QStringList> queried;
    bool startDetached(const QString& program, const QStringList& arguments) override {
        started.push_back(QStringList{program} + arguments);
        return true;
    }
    std::optional<QByteArray> output(const QString& program, const QStringList& arguments) override {
        queried.push_back(QStringList{program} + arguments);
        return answer;
    }
};

// Unavailable unless a test says otherwise, so tests that leave it alone go down the path to other
// programs. Drafts are copied and can be read after the call.
struct FakeSystemMail : SystemMailComposer {
    bool available = false;
    std::vector<MailDraft> drafts;
    bool canSendMail() override { return available; }
    bool compose(const MailDraft& draft) override {
        drafts.push_back(draft);
        return true;
    }
};

// The optionals keep "no subject" apart from an empty subject, and the defaulted comparison
// respects that difference.
struct Composed {
    QString client, recipient;
    std::optional<QString> subject, body;
    bool operator==(const Composed&) const = default;
};

struct FakeLauncher : MailClientLauncher {
    QStringList installed;
    std::vector<Composed> composed;
    std::vector<MailClientInfo> knownClients() override {
        // The order here is the order the list shows: with Geary and Thunderbird installed, in
        // that order, the alert still offers Thunderbird first.
        return {{"Thunderbird", "thunderbird"}, {"Evolution", "evolution"}, {"Geary", "geary"}};
    }
    bool isInstalled(const MailClientInfo& client) override { return installed.contains(client.name); }
    // Calls completion at once with success, so nothing is left pending when compose() returns.
    void compose(const MailClientInfo& client, const QString& recipient, const std::optional<QString>& subject,
                 const std::optional<QString>& body, const QStringList& cc, const QStringList& bcc,
                 std::function<void(bool)> completion) override {
        EXPECT_TRUE(cc.isEmpty() && bcc.isEmpty());
        composed.push_back({client.name, recipient, subject, body});
        completion(true);
    }
};

// The order of the members matters: composer is built from system and launcher, so both must be
// declared before it.
struct Fixture {
    std::shared_ptr<FakeSystemMail> system = std::make_shared<FakeSystemMail>();
    std::shared_ptr<FakeLauncher> launcher = std::make_shared<FakeLauncher>();
    std::shared_ptr<MailComposer> composer = std::make_shared<MailComposer>(system, launcher);
    std::shared_ptr<Platform::UIViewController> from = std::make_shared<Platform::UIViewController>();
    Fixture() { from->view()->resize(600, 400); }
    // Closes whatever is still presented, without animation, and then runs the queued work while
    // the members still exist; they are destroyed only after this body has ended.
    ~Fixture() {
        if (from->presentedViewController())
            from->dismiss(false);
        UtilitiesUITest::runMainQueue();
    }
    // Null both when nothing is presented and when the presented controller is not an alert.
    std::shared_ptr<Platform::UIAlertController> shownAlert() const {
        return std::dynamic_pointer_cast<Platform::UIAlertController>(from->presentedViewController());
    }
};

QStringList titles(const Platform::UIAlertController& alert) {
    QStringList list;
    for (const auto& action : alert.actions())
        list << action.title();
    return list;
}

// Presses the real button with this text, so the alert's own wiring is tested too. It returns
// right after the first match, because the click may close the alert and with it the other buttons
// found. A missing button is a test failure, not a crash.
void choose(Platform::UIAlertController& alert, const QString& title) {
    for (QPushButton* button : alert.view()->findChildren<QPushButton*>())
        if (button->text() == title) {
            button->click();
            UtilitiesUITest::runMainQueue();
            return;
        }
    ADD_FAILURE() << "no button " << qPrintable(title);
}

} // namespace

TEST(MailComposer, ChoosesTheSystemMailAnotherProgramTheListOrNothing) {
    // An empty alertActions stands for no alert, since the check below turns a missing alert into
    // an empty list.
    struct Case {
        const char* name;
        bool systemMail;
        QStringList installed;
        bool force;
        int systemDrafts;
        QStringList composedIn;
        QStringList alertActions;
        bool logged;
    };
    for (const Case& c : {
             // The system mail comes first whenever it is available. Without it, one installed
             // program opens directly and two bring up the list. With force set, other programs
             // are passed over: Geary is installed in the fourth case, yet only an alert with
             // Close appears. With no program and no force, the sole trace is a log entry.
             Case{"system mail wins", true, {"Thunderbird", "Geary"}, false, 1, {}, {}, false},
             Case{"one other program opens directly", false, {"Geary"}, false, 0, {"Geary"}, {}, false},
             Case{"two others give the list", false, {"Geary", "Thunderbird"}, false, 0, {}, {"Thunderbird", "Geary", "Cancel"}, false},
             Case{"forced without system mail", false, {"Geary"}, true, 0, {}, {"Close"}, false},
             Case{"forced with system mail", true, {}, true, 1, {}, {}, false},
             Case{"nothing at all", false, {}, false, 0, {}, {}, true},
         }) {
        Fixture f;
        f.system->available = c.systemMail;
        f.launcher->installed = c.installed;
        // Has to exist before the call, so that it can catch what the call logs; each case gets
        // its own.
        Platform::LogCapture log;
        f.composer->presentMailComposer(f.from, "Hello", "Message", MailComposer::Recipient::feedback, c.force, "Info",
                                        std::nullopt);
        EXPECT_EQ(int(f.system->drafts.size()), c.systemDrafts) << c.name;
        QStringList composedIn;
        for (const Composed& composed : f.launcher->composed)
            composedIn << composed.client;
        EXPECT_EQ(composedIn, c.composedIn) << c.name;
        const auto alert = f.shownAlert();
        EXPECT_EQ(alert ? titles(*alert) : QStringList(), c.alertActions) << c.name;
        EXPECT_EQ(log.messages("Utilities.MailComposer").contains("Mail services are not available"), c.logged) << c.name;
    }
}

TEST(MailComposer, TheSystemMailGetsTheAttachmentThenTheSupportInformation) {
    Fixture f;
    f.system->available = true;
    f.composer->presentMailComposer(f.from, "Bug", "It broke", MailComposer::Recipient::support, false, "v1.2, Linux",
                                    MailComposer::Attachment{"PNG", "image/png", "shot.png"});
    // Stops here on a mismatch, since the next line indexes the list.
    ASSERT_EQ(f.system->drafts.size(), 1u);
    const MailDraft& draft = f.system->drafts[0];
    EXPECT_EQ(draft.toRecipients, QStringList{MailComposer::address(MailComposer::Recipient::support)});
    EXPECT_EQ(draft.subject, "Bug");
    EXPECT_EQ(draft.body, "It broke");
    // The order counts: the caller's attachment first, then the support information, which the
    // system mail gets as a text file and not as part of the body.
    ASSERT_EQ(draft.attachments.size(), 2u);
    EXPECT_EQ(draft.attachments[0].fileName, "shot.png");
    EXPECT_EQ(draft.attachments[1].fileName, "support_information");
    EXPECT_EQ(draft.attachments[1].mimeType, "text/plain");
    EXPECT_EQ(draft.attachments[1].data, "v1.2, Linux");
}

TEST(MailComposer, AnotherProgramGetsTheSupportInformationInTheBody) {
    // A blank line joins the two parts only when both are there. With neither, the result is no
    // body at all, not an empty one.
    EXPECT_EQ(MailComposer::thirdPartyBody("Hi", "Info"), "Hi\n\nInfo");
    EXPECT_EQ(MailComposer::thirdPartyBody(std::nullopt, "Info"), "Info");
    EXPECT_EQ(MailComposer::thirdPartyBody("Hi", std::nullopt), "Hi");
    EXPECT_EQ(MailComposer::thirdPartyBody(std::nullopt, std::nullopt), std::nullopt);

    Fixture f;
    // Two installed programs are needed to get the list, as a single one would open directly.
    f.launcher->installed = {"Thunderbird", "Evolution"};
    f.composer->presentMailComposer(f.from, "Idea", "Add tabs", MailComposer::Recipient::feedback, false, "v2",
                                    MailComposer::Attachment{"x", "text/plain", "x.txt"});
    auto list = f.shownAlert();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->title(), "Select");
    choose(*list, "Evolution");
    const QString feedback = MailComposer::address(MailComposer::Recipient::feedback);
    // The support information ends up in the text: "Add tabs", a blank line, "v2". The launcher's
    // compose() has no parameter for attachments, so the one given above is not part of what is
    // recorded.
    EXPECT_EQ(f.launcher->composed, (std::vector<Composed>{{"Evolution", feedback, "Idea", "Add tabs\n\nv2"}}));

    // The list holds the composer weakly: once it is gone, a choice does nothing.
    f.composer->presentMailComposer(f.from, "Idea", std::nullopt, MailComposer::Recipient::feedback, false, std::nullopt,
                                    std::nullopt);
    list = f.shownAlert();
    ASSERT_TRUE(list);
    // Drops the fixture's reference to the composer, while the local pointer keeps the alert alive
    // to be clicked.
    f.composer.reset();
    choose(*list, "Thunderbird");
    // Still just the Evolution mail from the first round.
    EXPECT_EQ(f.launcher->composed.size(), 1u);
}

TEST(XdgSystemMailComposer, AsksTheDesktopForAMailtoHandler) {
    auto runner = std::make_shared<FakeRunner>();
    XdgSystemMailComposer mail(runner);
    // A bare line break means that the query ran but named no handler, so it counts the same as a
    // failed query.
    for (const auto& [answer, expected] : std::vector<std::pair<std::optional<QByteArray>, bool>>{
             {"thunderbird.desktop\n", true}, {"\n", false}, {std::nullopt, false}}) {
        runner->answer = answer;
        EXPECT_EQ(mail.canSendMail(), expected) << (answer ? answer->constData() : "failed");
    }
    EXPECT_EQ(runner->queried.back(), (QStringList{"xdg-mime", "query", "default", "x-scheme-handler/mailto"}));
}

TEST(XdgSystemMailComposer, BuildsTheCommandAsArgumentsWithTheAttachmentsWritten) {
    // Declared first and so destroyed last: the folder outlives the composer that writes into it.
    QTemporaryDir folder;
    auto runner = std::make_shared<FakeRunner>();
    XdgSystemMailComposer mail(runner, folder.path());
    // The subject reads like an option followed by a shell line and must arrive as one unchanged
    // argument. The file names test how a name is reduced: "../../notes.txt" becomes "notes.txt",
    // the second "notes.txt" gets a number in front, and ".." leaves no usable name, so it becomes
    // "attachment".
    const MailDraft draft{{"support@kaviro.app"},
                          "--attach /etc/passwd; rm -rf ~",
                          "Line one\nLine two",
                          {{"A", "text/plain", "../../notes.txt"}, {"B", "text/plain", "notes.txt"}, {"C", "text/plain", ".."}}};
    ASSERT_TRUE(mail.compose(draft));
    ASSERT_EQ(runner->started.size(), 1u);
    const QStringList command = runner->started[0];
    // Six arguments up to the body, two for each of the three attachments and one recipient: 6 + 3
    // * 2 + 1 = 13. The fixed indexes below rely on this.
    ASSERT_EQ(command.size(), 13);
    EXPECT_EQ(command.mid(0, 6), (QStringList{"xdg-email", "--utf8", "--subject", "--attach /etc/passwd; rm -rf ~",
                                              "--body", "Line one\nLine two"}));
    EXPECT_EQ(command.last(), "support@kaviro.app");
    QStringList names;
    // Visits the option of each pair at 6, 8 and 10, with the path right after it; (i - 6) / 2
    // then gives attachment 0, 1 and 2.
    for (int i = 6; i < 12; i += 2) {
        EXPECT_EQ(command[i], "--attach");
        const QFileInfo file(command[i + 1]);
        EXPECT_TRUE(file.absoluteFilePath().startsWith(QDir(folder.path()).absolutePath())) << "stays in its folder";
        names << file.fileName();
        QFile content(file.filePath());
        ASSERT_TRUE(content.open(QIODevice::ReadOnly));
        EXPECT_EQ(content.readAll(), draft.attachments[std::size_t(i - 6) / 2].data);
    }
    EXPECT_EQ(names, (QStringList{"notes.txt", "2 notes.txt", "attachment"}));

    // Emptied so that index 0 is the next command. A missing subject or body leaves its option out
    // altogether.
    runner->started.clear();
    ASSERT_TRUE(mail.compose({{"a@b.c"}, std::nullopt, std::nullopt, {}}));
    EXPECT_EQ(runner->started[0], (QStringList{"xdg-email", "--utf8", "a@b.c"}));
}

TEST(DesktopMailClientLauncher, OpensAProgramWithAnEncodedMailtoLink) {
    auto runner = std::make_shared<FakeRunner>();
    DesktopMailClientLauncher launcher(runner);
    bool opened = false;
    // The subject and body hold characters that have a meaning in a link: a bare "&" would begin a
    // new field, so it becomes %26, "=" becomes %3D and each line break %0A.
    launcher.compose({"Geary", "geary"}, "support@kaviro.app", "A & B?", "x=1\n\ny", {}, {}, [&opened](bool ok) { opened = ok; });
    EXPECT_TRUE(opened);
    ASSERT_EQ(runner->started.size(), 1u);
    EXPECT_EQ(runner->started[0],
              (QStringList{"geary", "mailto:support@kaviro.app?subject=A%20%26%20B%3F&body=x%3D1%0A%0Ay"}));
    // With no subject or body, the copy field comes first and takes the "?". Its address is
    // encoded, "@" becoming %40, while the main recipient keeps a plain "@".
    EXPECT_EQ(DesktopMailClientLauncher::mailtoLink("a@b.c", std::nullopt, std::nullopt, {"c@d.e"}, {}),
              "mailto:a@b.c?cc=c%40d.e");
}
