#include <Platform/Web/Schemes.h>
#include <Platform/Web/ScriptError.h>
#include <Platform/Web/WebProfile.h>
#include <Platform/Web/WebView.h>

#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/Concurrency/Continuation.h>
#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Sleep.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/Error.h>
#include <Platform/Testing/EnvironmentEntries.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <functional>
#include <memory>
#include <vector>

using Platform::blockingWait;
using Platform::Web::NavigationPolicy;
using Platform::Web::NavigationRequest;
using Platform::Web::WebProfile;
using Platform::Web::WebView;

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A book folder with a style sheet and a picture, a secret file beside it, and a view whose
// policy records every request and allows only the book.
class WebViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = m_temporary.path() + QStringLiteral("/book");
        writeFile(m_root + QStringLiteral("/OEBPS/style.css"), "body { background-color: rgb(1, 2, 3); }");
        QImage picture(4, 3, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QDir().mkpath(m_root + QStringLiteral("/OEBPS/images"));
        picture.save(m_root + QStringLiteral("/OEBPS/images/red.png"));
        writeFile(m_temporary.path() + QStringLiteral("/secret.txt"), "secret");
        picture.save(m_temporary.path() + QStringLiteral("/secret.png"));
        QFile::link(m_temporary.path() + QStringLiteral("/secret.png"), m_root + QStringLiteral("/OEBPS/out.png"));
        m_profile = std::make_unique<WebProfile>();
        m_profile->addRoot(QStringLiteral("book"), m_root);
        m_view = std::make_unique<WebView>(*m_profile);
        m_view->setNavigationPolicy([this](const NavigationRequest& request) {
            m_requests.push_back(request);
            return request.url.host() == QLatin1String("book") ? NavigationPolicy::allow : NavigationPolicy::cancel;
        });
        m_view->showOffScreen(QSize(400, 300));
    }
    void TearDown() override {
        m_view.reset();
        m_profile.reset();
    }

    QUrl pageUrl() const { return WebProfile::url(QStringLiteral("book"), QStringLiteral("OEBPS/page.xhtml")); }
    bool loadPage(const QString& body, const QString& head = QString()) {
        const QString html = QStringLiteral("<!DOCTYPE html><html><head>%1</head><body style=\"margin:0\">%2</body></html>")
                                 .arg(head, body);
        return blockingWait(m_view->loadHtml(html, pageUrl()));
    }
    QVariant evaluate(const QString& script) {
        try {
            return blockingWait(m_view->evaluate(script));
        } catch (const Platform::Web::ScriptError& error) {
            ADD_FAILURE() << script.toStdString() << ": " << error.message().toStdString();
            throw;
        }
    }
    // Waits, a frame at a time, until the page's script sets `window.done`.
    void waitForPageDone() {
        auto waiting = [](WebView* view) -> Platform::Async<void> {
            while (!(co_await view->evaluate(QStringLiteral("window.done === true"))).toBool()) {
                co_await view->frameDrawn();
            }
        };
        blockingWait(waiting(m_view.get()));
    }
    // Waits, a drawn frame at a time, until `condition` holds (what the engine reports
    // arrives with its frames).
    template <class Condition>
    void waitForFrames(Condition condition) {
        auto waiting = [](WebView* view, Condition condition) -> Platform::Async<void> {
            while (!condition()) {
                co_await view->frameDrawn();
            }
        };
        blockingWait(waiting(m_view.get(), condition));
    }
    bool requested(const QString& url) const {
        for (const auto& request : m_requests) {
            if (request.url.toString() == url) {
                return true;
            }
        }
        return false;
    }

    QTemporaryDir m_temporary;
    QString m_root;
    std::unique_ptr<WebProfile> m_profile;
    std::unique_ptr<WebView> m_view;
    std::vector<NavigationRequest> m_requests;
};

// The test main starts the engine before the first test, as a host does before its work on
// other threads: a profile, a view and a page made afterwards write nothing to the process's
// environment, which those threads may be reading (the C library's environment has no lock).
TEST(WebEngineStart, AStartedEngineLeavesTheEnvironmentAloneAfterwards) {
    Platform::Web::startEngine(); // started already: nothing
    const QStringList before = Platform::Testing::environmentEntries();
    {
        QTemporaryDir folder;
        WebProfile profile;
        profile.addRoot(QStringLiteral("book"), folder.path());
        WebView view(profile);
        view.showOffScreen(QSize(200, 100));
        ASSERT_TRUE(blockingWait(view.loadHtml(QStringLiteral("<p>A page.</p>"),
                                               WebProfile::url(QStringLiteral("book"), QStringLiteral("page.xhtml")))));
    }
    EXPECT_EQ(Platform::Testing::environmentEntries(), before);
}

TEST_F(WebViewTest, aGeneratedPageLoadsWithItsFilesThroughTheBookScheme) {
    ASSERT_TRUE(loadPage(QStringLiteral("<img id=\"picture\" src=\"images/red.png\">"
                                        "<img id=\"link\" src=\"out.png\">"
                                        "<img id=\"up\" src=\"../../secret.png\">"
                                        "<img id=\"file\" src=\"file://%1/secret.png\">"
                                        "<img id=\"host\" src=\"kaviro-book://other/OEBPS/images/red.png\">")
                             .arg(m_temporary.path()),
                         QStringLiteral("<link rel=\"stylesheet\" href=\"style.css\">")));
    EXPECT_EQ(m_view->url(), pageUrl());
    EXPECT_EQ(evaluate(QStringLiteral("getComputedStyle(document.body).backgroundColor")).toString(),
              QStringLiteral("rgb(1, 2, 3)"));
    // Images finish after the load event only when they fail; a served one has its size.
    EXPECT_EQ(evaluate(QStringLiteral("document.getElementById('picture').naturalWidth")).toInt(), 4);
    // A link out of the folder, a path above it, a file URL and an unknown host read nothing.
    for (const char* id : {"link", "up", "file", "host"}) {
        EXPECT_EQ(evaluate(QStringLiteral("document.getElementById('%1').naturalWidth").arg(QLatin1String(id))).toInt(), 0)
            << id;
    }
    waitForFrames([this] { return m_view->contentSize().height() > 0; });
}

TEST_F(WebViewTest, aScriptRoundTripGivesValuesAndTheScriptsOwnErrors) {
    ASSERT_TRUE(loadPage(QStringLiteral("<p>text</p>"), QStringLiteral("<script>function twice(x) { return 2 * x; }</script>")));
    EXPECT_EQ(evaluate(QStringLiteral("twice(21)")).toInt(), 42);
    EXPECT_EQ(evaluate(QStringLiteral("'a\\'b' + \"\\n\"")).toString(), QStringLiteral("a'b\n"));
    EXPECT_EQ(evaluate(QStringLiteral("[1, 'two', true]")).toList(), (QVariantList{1, QStringLiteral("two"), true}));
    EXPECT_EQ(evaluate(QStringLiteral("({key: 'value'})")).toMap().value(QStringLiteral("key")).toString(),
              QStringLiteral("value"));
    EXPECT_FALSE(evaluate(QStringLiteral("undefined")).isValid());
    // Declarations land in the page's global scope, where later calls see them.
    evaluate(QStringLiteral("var kept = 5; function three() { return 3; }"));
    EXPECT_EQ(evaluate(QStringLiteral("kept + three()")).toInt(), 8);

    struct Case {
        const char* script;
        const char* message;
    };
    const Case errors[] = {
        {"throw new Error('boom')", "Error: boom"},
        {"missingFunction()", "ReferenceError: missingFunction is not defined"},
        {"1 +", "SyntaxError"},
        {"throw 'plain text'", "plain text"},
    };
    for (const Case& error : errors) {
        try {
            blockingWait(m_view->evaluate(QString::fromUtf8(error.script)));
            ADD_FAILURE() << error.script << " did not throw";
        } catch (const Platform::Web::ScriptError& thrown) {
            EXPECT_TRUE(thrown.message().startsWith(QString::fromUtf8(error.message)))
                << error.script << ": " << thrown.message().toStdString();
        }
    }
}

TEST_F(WebViewTest, aPageOpensAndReadsNothingOutsideTheBook) {
    const QString page = QStringLiteral(
        "<a id=\"file\" href=\"file:///etc/passwd\">file</a>"
        "<a id=\"script\" href=\"javascript:window.opened = window.open('kaviro-book://book/OEBPS/page.xhtml')\">js</a>"
        "<script>"
        "window.marker = 'still here';"
        "window.opened = window.open('kaviro-book://book/OEBPS/other.xhtml');"
        "function outcome(promise) {"
        "  return promise.then(function (r) { return r.text(); }).then(function () { return 'read'; },"
        "                      function () { return 'refused'; });"
        "}"
        "Promise.all([outcome(fetch('file:///etc/passwd')), outcome(fetch('http://127.0.0.1:9/')),"
        "             outcome(fetch('kaviro-book://book/../secret.txt')),"
        "             outcome(fetch('kaviro-book://book/%2E%2E/secret.txt')),"
        "             outcome(fetch('kaviro-book://elsewhere/secret.txt'))])"
        "  .then(function (results) { window.results = results; window.done = true; });"
        "</script>");
    ASSERT_TRUE(loadPage(page));
    waitForPageDone();
    EXPECT_EQ(evaluate(QStringLiteral("window.results")).toStringList(),
              QStringList(5, QStringLiteral("refused")));
    EXPECT_FALSE(evaluate(QStringLiteral("window.opened")).isValid());

    evaluate(QStringLiteral("document.getElementById('file').click();"
                            "document.getElementById('script').click();"
                            "location.href = 'http://127.0.0.1:9/';"));
    // The engine hands both navigations to the policy in order; wait for the last one.
    waitForFrames([this] { return requested(QStringLiteral("http://127.0.0.1:9/")); });
    // The engine refuses a `file:` link of a book page before it becomes a navigation.
    EXPECT_FALSE(requested(QStringLiteral("file:///etc/passwd")));
    for (const auto& request : m_requests) {
        EXPECT_FALSE(request.userActivated) << request.url.toString().toStdString();
    }
    EXPECT_EQ(evaluate(QStringLiteral("window.marker")).toString(), QStringLiteral("still here"));
    EXPECT_FALSE(evaluate(QStringLiteral("window.opened")).isValid());
    EXPECT_EQ(m_view->url(), pageUrl());

    // A policy that allows everything still loads nothing outside the book.
    m_view->setNavigationPolicy([](const NavigationRequest&) { return NavigationPolicy::allow; });
    EXPECT_FALSE(blockingWait(m_view->load(QUrl(QStringLiteral("file:///etc/passwd")))));
    EXPECT_EQ(evaluate(QStringLiteral("window.marker")).toString(), QStringLiteral("still here"));
}

TEST_F(WebViewTest, aLinkTheUserClicksIsUserActivated) {
    ASSERT_TRUE(loadPage(QStringLiteral(
        "<a href=\"https://example.org/\" style=\"display:block;width:200px;height:100px\">link</a>")));
    blockingWait(m_view->frameDrawn());
    QWidget* target = m_view->focusProxy();
    ASSERT_NE(target, nullptr);
    QList<QPointF> taps;
    QObject::connect(m_view.get(), &WebView::tapped, [&taps](QPointF position) { taps << position; });
    // A drag selects; it is no tap.
    QTest::mousePress(target, Qt::LeftButton, {}, QPoint(10, 120));
    QTest::mouseMove(target, QPoint(90, 120));
    QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(90, 120));
    EXPECT_TRUE(taps.isEmpty());
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(taps, QList<QPointF>{QPointF(50, 50)});
    waitForFrames([this] { return requested(QStringLiteral("https://example.org/")); });
    ASSERT_EQ(m_requests.back().url.toString(), QStringLiteral("https://example.org/"));
    EXPECT_EQ(m_requests.back().kind, NavigationRequest::Kind::linkActivated);
    EXPECT_TRUE(m_requests.back().userActivated);
    EXPECT_EQ(m_view->url(), pageUrl());
}

// A page's script opens no window, on load or in the listener of a person's click, by any way
// round: its `window.open` gives null, a frame's too, and nothing of them reaches the policy;
// its location changed in that listener is no link of the person's. A link a person clicks
// whose target would open a window (its own, or the document's base target) is followed as the
// main frame's link, the person's, and keeps its target.
TEST_F(WebViewTest, aScriptOpensNoWindowWhileALinkAPersonClicksIsFollowed) {
    m_view->setOnScreen(true);
    ASSERT_TRUE(loadPage(
        QStringLiteral(
            "<p id=\"text\" style=\"height:60px;margin:0\">text</p>"
            "<a target=\"_blank\" href=\"https://example.org/blank\" style=\"display:block;height:40px\">blank</a>"
            "<a target=\"elsewhere\" href=\"https://example.org/named\" style=\"display:block;height:40px\">named</a>"
            "<a href=\"https://example.org/based\" style=\"display:block;height:40px\">based</a>"
            "<form id=\"form\" target=\"_blank\" action=\"https://example.org/from-form\"></form>"
            "<script>"
            "var opened = [];"
            "function note(what, w) { opened.push(what + ':' + (w === null ? 'null' : 'window')); }"
            "note('load', window.open('https://example.org/on-load', '_blank'));"
            "document.getElementById('text').addEventListener('click', function () {"
            "  note('click', window.open('https://example.org/from-window-open', '_blank'));"
            "  var frame = document.body.appendChild(document.createElement('iframe'));"
            "  var other = frame.contentWindow.open('https://example.org/from-frame', '_blank');"
            "  note('frame', other);"
            "  if (other) { other.location = 'https://example.org/from-new-window'; }"
            "  document.getElementById('form').submit();"
            "  location.href = 'https://example.org/from-location';"
            "});"
            "</script>"),
        QStringLiteral("<base target=\"_blank\">")));
    blockingWait(m_view->frameDrawn());
    QWidget* target = m_view->focusProxy();
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(20, 30));
    waitForFrames([this] { return requested(QStringLiteral("https://example.org/from-location")); });
    EXPECT_EQ(evaluate(QStringLiteral("opened")).toStringList(),
              (QStringList{QStringLiteral("load:null"), QStringLiteral("click:null"), QStringLiteral("frame:null")}));
    EXPECT_FALSE(m_requests.back().userActivated);
    for (const auto& request : m_requests) {
        EXPECT_TRUE(request.url.host() == QLatin1String("book") || request.url == m_requests.back().url)
            << request.url.toString().toStdString();
    }
    // The links, clicked after the script's attempts: what reaches the policy comes in order.
    const char* links[][2] = {{"https://example.org/blank", "_blank"},
                              {"https://example.org/named", "elsewhere"},
                              {"https://example.org/based", ""}};
    for (const auto& [url, linkTarget] : links) {
        SCOPED_TRACE(url);
        const QString link = QStringLiteral("document.querySelector('a[href=\"%1\"]')").arg(QLatin1String(url));
        const QVariantList middle =
            evaluate(QStringLiteral("(function () { var r = %1.getBoundingClientRect(); return [r.left + 20, r.top + r.height / 2]; })()")
                         .arg(link))
                .toList();
        ASSERT_EQ(middle.size(), 2);
        const QPoint at(middle[0].toInt(), middle[1].toInt());
        // A plain click, one with Ctrl, one with the middle button: each the person's link.
        const std::pair<Qt::MouseButton, Qt::KeyboardModifiers> clicks[] = {
            {Qt::LeftButton, Qt::NoModifier}, {Qt::LeftButton, Qt::ControlModifier}, {Qt::MiddleButton, Qt::NoModifier}};
        for (const auto& [button, modifiers] : clicks) {
            m_requests.clear();
            QTest::mouseClick(target, button, modifiers, at);
            waitForFrames([&] { return requested(QLatin1String(url)); });
            ASSERT_EQ(m_requests.size(), 1u) << int(button) << " " << modifiers.toInt();
            EXPECT_EQ(m_requests.back().kind, NavigationRequest::Kind::linkActivated);
            EXPECT_TRUE(m_requests.back().isMainFrame);
            EXPECT_TRUE(m_requests.back().userActivated);
            EXPECT_EQ(evaluate(link + QStringLiteral(".getAttribute('target') || ''")).toString(), QLatin1String(linkTarget));
        }
    }
    EXPECT_EQ(m_view->url(), pageUrl());
}

TEST_F(WebViewTest, aPageMessageReachesThePolicyInItsOwnSchemeAndNeverLoads) {
    ASSERT_TRUE(loadPage(QStringLiteral("<script>window.marker = 'kept';</script>")));
    // Even a policy that allows it: a message never loads.
    m_view->setNavigationPolicy([this](const NavigationRequest& request) {
        m_requests.push_back(request);
        return NavigationPolicy::allow;
    });
    evaluate(QStringLiteral("location.href = 'kaviro-book://message/highlight/%7B%7B1%2C%202%7D%7D'"));
    waitForFrames([this] { return !m_requests.empty() && m_requests.back().url.scheme() == QLatin1String("highlight"); });
    EXPECT_EQ(m_requests.back().url.toString(QUrl::FullyEncoded), QStringLiteral("highlight:///%7B%7B1%2C%202%7D%7D"));
    EXPECT_EQ(evaluate(QStringLiteral("window.marker")).toString(), QStringLiteral("kept"));
    EXPECT_EQ(m_view->url(), pageUrl());
}

TEST_F(WebViewTest, aSnapshotShowsTheDrawnPageAtTheAskedWidth) {
    ASSERT_TRUE(loadPage(QStringLiteral(
        "<div style=\"position:absolute;left:40px;top:20px;width:100px;height:100px;background:#00c000\"></div>")));
    const QImage full = blockingWait(m_view->snapshot(QRectF(0, 0, 200, 200), std::nullopt));
    ASSERT_EQ(full.size(), QSize(200, 200));
    EXPECT_EQ(QColor(full.pixel(90, 70)), QColor(0, 0xc0, 0));
    EXPECT_EQ(QColor(full.pixel(10, 10)), QColor(Qt::white));

    const QImage half = blockingWait(m_view->snapshot(QRectF(40, 20, 200, 200), 100.0));
    ASSERT_EQ(half.size(), QSize(100, 100));
    EXPECT_EQ(QColor(half.pixel(25, 25)), QColor(0, 0xc0, 0));
    EXPECT_EQ(QColor(half.pixel(75, 75)), QColor(Qt::white));

    // A change is in the next snapshot.
    evaluate(QStringLiteral("document.querySelector('div').style.background = '#0000ff'"));
    const QImage changed = blockingWait(m_view->snapshot(QRectF(0, 0, 200, 200), std::nullopt));
    EXPECT_EQ(QColor(changed.pixel(90, 70)), QColor(0, 0, 0xff));

    // Snapshots asked for together each show the page as it is, and none shows the mark the
    // page paints in the corner meanwhile.
    evaluate(QStringLiteral("document.querySelector('div').style.background = '#ff0000'"));
    auto both = [](WebView* view) -> Platform::Async<std::vector<QImage>> {
        auto first = Platform::Task<QImage>::on(Platform::MainActor::shared(), [view] {
            return view->snapshot(QRectF(0, 0, 200, 200), std::nullopt);
        });
        auto second = Platform::Task<QImage>::on(Platform::MainActor::shared(), [view] {
            return view->snapshot(QRectF(0, 0, 200, 200), std::nullopt);
        });
        QImage one = co_await first;
        QImage other = co_await second;
        std::vector<QImage> pictures;
        pictures.push_back(std::move(one));
        pictures.push_back(std::move(other));
        co_return pictures;
    };
    for (const QImage& picture : blockingWait(both(m_view.get()))) {
        EXPECT_EQ(QColor(picture.pixel(90, 70)), QColor(0xff, 0, 0));
        for (int x = 0; x < 20; ++x) {
            for (int y = 0; y < 6; ++y) {
                ASSERT_EQ(QColor(picture.pixel(x, y)), QColor(Qt::white)) << x << "," << y;
            }
        }
    }
}

// Content documents are UTF-8 unless they say otherwise: a page that declares no encoding
// (no XML declaration, no charset) reads back exactly, given as a string or served from the
// book's folder; a page that declares another encoding is read in that one.
TEST_F(WebViewTest, aPageThatDeclaresNoEncodingIsReadAsUtf8) {
    const QString text = QStringLiteral("The actor\u2019s line: \u4FF3\u512A\u306E\u53F0\u8A5E, \u0627\u0644\u0645\u0645\u062B\u0644.");
    const QString body = QStringLiteral("<body><p id=\"t\">%1</p></body>").arg(text);
    const auto shownText = [this] {
        return evaluate(QStringLiteral("document.getElementById('t').textContent")).toString().toStdString();
    };

    ASSERT_TRUE(blockingWait(m_view->loadHtml(QStringLiteral("<html><head><title>t</title></head>") + body +
                                              QStringLiteral("</html>"), pageUrl())));
    EXPECT_EQ(shownText(), text.toStdString());

    struct Case {
        const char* file;
        QByteArray bytes;
        QString shown;
    };
    const QByteArray xhtml = "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head>";
    const QByteArray latin = "<body><p id=\"t\">Caf\xe9 cr\xe8me</p></body></html>";
    const QString latinText = QStringLiteral("Caf\u00e9 cr\u00e8me");
    for (const Case& c : {Case{"plain.xhtml", xhtml + body.toUtf8() + "</html>", text},
                          Case{"plain.html", "<html><head><title>t</title></head>" + body.toUtf8() + "</html>", text},
                          Case{"latin.html", "<html><head><meta charset=\"windows-1252\"/></head>" + latin, latinText},
                          Case{"latin.xhtml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + xhtml + latin, latinText}}) {
        SCOPED_TRACE(c.file);
        writeFile(m_root + QStringLiteral("/OEBPS/") + QString::fromLatin1(c.file), c.bytes);
        ASSERT_TRUE(blockingWait(m_view->load(WebProfile::url(QStringLiteral("book"), QStringLiteral("OEBPS/") +
                                                                                      QString::fromLatin1(c.file)))));
        EXPECT_EQ(shownText(), c.shown.toStdString());
    }
}

// A page drawn for a size of its own, wider or taller than the view (400 x 300), shows whole
// in a view that fits viewports, its right and bottom edges (green, red) included; a view
// that does not fit them shows the page's top left corner only.
TEST_F(WebViewTest, aPageThatDeclaresItsSizeIsFittedWhole) {
    struct Case {
        int width;
        int height;
    };
    for (const Case c : {Case{1200, 600}, Case{600, 1200}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const QString head = QStringLiteral("<meta name=\"viewport\" content=\"width=%1, height=%2\"/>").arg(c.width).arg(c.height);
        const QString body = QStringLiteral(
            "<div style=\"position:absolute;left:0;top:0;width:%1px;height:%2px;background:#0000ff\"></div>"
            "<div style=\"position:absolute;left:%3px;top:0;width:60px;height:%2px;background:#00c000\"></div>"
            "<div style=\"position:absolute;left:0;top:%4px;width:%1px;height:60px;background:#ff0000\"></div>")
                                 .arg(c.width).arg(c.height).arg(c.width - 60).arg(c.height - 60);
        const double scale = std::min(400.0 / c.width, 300.0 / c.height);
        const QPoint right(int((c.width - 30) * scale), int(c.height * scale / 3));
        const QPoint bottom(int(c.width * scale / 3), int((c.height - 30) * scale));

        m_view->setFitsViewport(false);
        ASSERT_TRUE(loadPage(body, head));
        const QImage cropped = blockingWait(m_view->snapshot(QRectF(0, 0, 400, 300), std::nullopt));
        EXPECT_NE(QColor(cropped.pixel(right)), QColor(0, 0xc0, 0));
        EXPECT_NE(QColor(cropped.pixel(bottom)), QColor(0xff, 0, 0));

        m_view->setFitsViewport(true);
        ASSERT_TRUE(loadPage(body, head));
        const QImage fitted = blockingWait(m_view->snapshot(QRectF(0, 0, 400, 300), std::nullopt));
        EXPECT_EQ(QColor(fitted.pixel(right)), QColor(0, 0xc0, 0));
        EXPECT_EQ(QColor(fitted.pixel(bottom)), QColor(0xff, 0, 0));
        EXPECT_EQ(QColor(fitted.pixel(int(c.width * scale / 2), int(c.height * scale / 2))), QColor(0, 0, 0xff));
        // Nothing of the page lies past it: the page is whole, and nothing scrolls.
        EXPECT_EQ(QColor(fitted.pixel(399, 299)), QColor(Qt::white));
        EXPECT_LE(evaluate(QStringLiteral("document.scrollingElement.scrollHeight - innerHeight")).toDouble(), 1);
        EXPECT_LE(evaluate(QStringLiteral("document.scrollingElement.scrollWidth - innerWidth")).toDouble(), 1);
        m_view->setFitsViewport(false);
    }
}

TEST_F(WebViewTest, scrollingMovesThePageAndAGoneViewEndsItsWaiters) {
    ASSERT_TRUE(loadPage(QStringLiteral("<div style=\"height:3000px\"></div>")));
    blockingWait(m_view->scrollTo(QPointF(0, 500)));
    EXPECT_EQ(evaluate(QStringLiteral("window.scrollY")).toInt(), 500);
    waitForFrames([this] { return m_view->contentSize().height() >= 3000 && m_view->scrollPosition().y() == 500; });

    // A wait for a load that never comes ends when the view goes.
    auto scenario = [](std::unique_ptr<WebView>* view) -> Platform::Async<bool> {
        co_await Platform::MainActor::shared().enter();
        WebView* raw = view->get();
        auto pending = Platform::Task<bool>::run([raw]() { return raw->nextLoadFinished(); });
        co_await Platform::yield(); // the task registers its wait first
        view->reset();
        co_return co_await pending;
    };
    EXPECT_THROW(blockingWait(scenario(&m_view)), Platform::CancellationError);
}

// The keyboard focus that reaches the page along the focus chain (by Tab, or because the
// focused widget above it was hidden, as a closing menu is) takes the page as a whole: the page
// shows what it showed, and no link in it is focused and scrolled to.
TEST_F(WebViewTest, focusArrivingAlongTheChainLeavesThePageWhereItWas) {
    ASSERT_TRUE(loadPage(QStringLiteral("<p><a href=\"#end\">first link</a></p><div style=\"height:3000px\"></div>"
                                        "<p id=\"end\">end</p>")));
    blockingWait(m_view->scrollTo(QPointF(0, 1500)));
    waitForFrames([this] { return m_view->scrollPosition().y() == 1500; });
    auto* menu = new QLineEdit(m_view.get()); // stands over the page, as a menu does
    menu->show();
    QApplication::setActiveWindow(m_view.get());
    menu->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), menu);

    menu->hide();
    ASSERT_EQ(QApplication::focusWidget(), m_view->focusProxy());
    for (int frame = 0; frame < 5; ++frame) {
        blockingWait(m_view->frameDrawn());
    }
    EXPECT_EQ(evaluate(QStringLiteral("window.scrollY")).toInt(), 1500);
    EXPECT_EQ(evaluate(QStringLiteral("document.activeElement.tagName")).toString(), QStringLiteral("BODY"));
}

TEST_F(WebViewTest, scriptCallsPendingWhenTheViewGoesEndCancelledAndNoneLeaks) {
    ASSERT_TRUE(loadPage(QStringLiteral("<p>text</p>")));
    QStringList misuse;
    const auto previous = Platform::setContinuationMisuseReporter([&misuse](const QString& message) { misuse << message; });

    // The first script never ends, so neither it nor the one queued behind it is answered
    // before the view (and its page) goes.
    auto scenario = [](std::unique_ptr<WebView>* view) -> Platform::Async<int> {
        co_await Platform::MainActor::shared().enter();
        WebView* raw = view->get();
        std::vector<Platform::Task<QVariant>> calls;
        calls.push_back(Platform::Task<QVariant>::run([raw]() { return raw->evaluate(QStringLiteral("for (;;) {}")); }));
        calls.push_back(Platform::Task<QVariant>::run([raw]() { return raw->evaluate(QStringLiteral("1 + 1")); }));
        calls.push_back(Platform::Task<QVariant>::run(
            [raw]() { return raw->evaluate(QStringLiteral("2"), WebView::World::application); }));
        for (int turn = 0; turn < 4; ++turn) {
            co_await Platform::yield(); // the calls reach the engine first
        }
        view->reset();
        int cancelled = 0;
        for (auto& call : calls) {
            try {
                co_await call;
            } catch (const Platform::CancellationError&) {
                ++cancelled;
            }
        }
        co_return cancelled;
    };
    EXPECT_EQ(blockingWait(scenario(&m_view)), 3);
    Platform::setContinuationMisuseReporter(previous);
    EXPECT_TRUE(misuse.isEmpty()) << misuse.join(QLatin1Char('\n')).toStdString();
}

// Each asynchronous member, started on a view as a task; the task ends as the call does.
struct ViewCall {
    const char* name;
    std::function<Platform::Task<void>(WebView&)> start;
};

template <class T>
Platform::Async<void> endOf(Platform::Async<T> call) {
    co_await std::move(call);
}

// The call is made here, while the view lives; the task runs it later.
template <class T>
Platform::Task<void> started(Platform::Async<T> call) {
    return Platform::Task<void>::run([call = endOf(std::move(call))]() mutable { return std::move(call); });
}

std::vector<ViewCall> viewCalls() {
    const QUrl picture = WebProfile::url(QStringLiteral("book"), QStringLiteral("OEBPS/images/red.png"));
    const QUrl other = WebProfile::url(QStringLiteral("book"), QStringLiteral("OEBPS/other.xhtml"));
    return {
        {"load", [picture](WebView& view) { return started(view.load(picture)); }},
        {"loadHtml", [other](WebView& view) { return started(view.loadHtml(QStringLiteral("<p>other</p>"), other)); }},
        {"nextLoadFinished", [](WebView& view) { return started(view.nextLoadFinished()); }},
        {"evaluate", [](WebView& view) { return started(view.evaluate(QStringLiteral("1 + 1"))); }},
        {"scrollTo", [](WebView& view) { return started(view.scrollTo(QPointF(0, 10))); }},
        {"frameDrawn", [](WebView& view) { return started(view.frameDrawn()); }},
        {"snapshot", [](WebView& view) { return started(view.snapshot(QRectF(0, 0, 10, 10), 5.0)); }},
    };
}

// Starts `call` on a view whose page is stuck in a script (so the engine answers nothing),
// lets it run `turns` turns of the main actor, destroys the view and tells how the call ended.
class GoneViewTest : public WebViewTest {
protected:
    QString endWhenTheViewGoes(const ViewCall& call, int turns) {
        // A profile of its own: the stuck page's process serves no other view.
        m_view.reset();
        m_profile = std::make_unique<WebProfile>();
        m_profile->addRoot(QStringLiteral("book"), m_root);
        m_view = std::make_unique<WebView>(*m_profile);
        m_view->showOffScreen(QSize(100, 100));
        if (!loadPage(QStringLiteral("<div style=\"height:3000px\"></div>"))) {
            return QStringLiteral("the page did not load");
        }
        auto scenario = [](std::unique_ptr<WebView>* view, ViewCall call, int turns) -> Platform::Async<QString> {
            co_await Platform::MainActor::shared().enter();
            auto stuck = started((*view)->evaluate(QStringLiteral("for (;;) {}")));
            for (int turn = 0; turn < 2; ++turn) {
                co_await Platform::yield();
            }
            auto pending = call.start(**view);
            for (int turn = 0; turn < turns; ++turn) {
                co_await Platform::yield();
            }
            view->reset();
            QString ends;
            for (auto* task : {&pending, &stuck}) {
                try {
                    co_await *task;
                    ends += QStringLiteral("ended;");
                } catch (const Platform::CancellationError&) {
                    ends += QStringLiteral("cancelled;");
                }
            }
            co_return ends;
        };
        return blockingWait(scenario(&m_view, call, turns));
    }
};

// A call waiting on the engine, or made just before the view goes and run after, ends with
// the cancellation error and touches nothing of the gone view.
TEST_F(GoneViewTest, everyCallPendingOrAboutToRunWhenTheViewGoesEndsCancelled) {
    QStringList misuse;
    const auto previous = Platform::setContinuationMisuseReporter([&misuse](const QString& message) { misuse << message; });
    for (const int turns : {0, 4}) {
        for (const auto& call : viewCalls()) {
            SCOPED_TRACE(std::string(call.name) + (turns == 0 ? " about to run" : " pending"));
            EXPECT_EQ(endWhenTheViewGoes(call, turns), QStringLiteral("cancelled;cancelled;"));
        }
    }
    Platform::setContinuationMisuseReporter(previous);
    EXPECT_TRUE(misuse.isEmpty()) << misuse.join(QLatin1Char('\n')).toStdString();
}

// A page whose script never yields once loaded, given up: its render process ends at once,
// though the view lives on, and so does every call waiting on it, and those made until the
// next load; that load starts a process of its own and the page answers again.
TEST_F(GoneViewTest, aPageGivenUpEndsItsRenderProcessAndEveryWaitUntilTheNextLoad) {
    m_view.reset();
    m_profile = std::make_unique<WebProfile>();
    m_profile->addRoot(QStringLiteral("book"), m_root);
    m_view = std::make_unique<WebView>(*m_profile);
    m_view->showOffScreen(QSize(100, 100));
    ASSERT_TRUE(loadPage(QStringLiteral("<p>text</p><script>addEventListener('load', () => setTimeout(() => "
                                        "{ while (true) {} }, 0))</script>")));
    const qint64 spinning = m_view->page()->renderProcessPid();
    ASSERT_GT(spinning, 0);
    // Readable once the process has ended: its end is waited for, not polled.
    const int ended = int(::syscall(SYS_pidfd_open, pid_t(spinning), 0));
    ASSERT_GE(ended, 0) << std::strerror(errno);
    const auto closeEnded = qScopeGuard([ended] { ::close(ended); });
    pollfd endedEvent {ended, POLLIN, 0};
    ASSERT_EQ(::poll(&endedEvent, 1, 0), 0) << "the page's render process ended before it was given up";
    QSignalSpy told(m_view->page(), &QWebEnginePage::renderProcessTerminated); // the engine's news of the end

    auto scenario = [](WebView* view) -> Platform::Async<QString> {
        co_await Platform::MainActor::shared().enter();
        std::vector<Platform::Task<void>> pending;
        pending.push_back(started(view->evaluate(QStringLiteral("1 + 1"))));
        pending.push_back(started(view->frameDrawn()));
        pending.push_back(started(view->snapshot(QRectF(0, 0, 10, 10), std::nullopt)));
        for (int turn = 0; turn < 4; ++turn) {
            co_await Platform::yield(); // the calls reach the engine, which answers none
        }
        view->endRenderProcess();
        pending.push_back(started(view->evaluate(QStringLiteral("2"))));
        QString ends;
        for (auto& task : pending) {
            try {
                co_await task;
                ends += QStringLiteral("ended;");
            } catch (const Platform::CancellationError&) {
                ends += QStringLiteral("cancelled;");
            }
        }
        co_return ends;
    };
    EXPECT_EQ(blockingWait(scenario(m_view.get())), QStringLiteral("cancelled;cancelled;cancelled;cancelled;"));
    EXPECT_TRUE(m_view->renderProcessEnded());
    // The bounds end a failing test only.
    EXPECT_EQ(::poll(&endedEvent, 1, 60000), 1) << "its render process spins on";
    EXPECT_TRUE(!told.isEmpty() || told.wait(60000)) << "the engine was not told of the end";

    ASSERT_TRUE(loadPage(QStringLiteral("<p>again</p>")));
    EXPECT_FALSE(m_view->renderProcessEnded());
    EXPECT_NE(m_view->page()->renderProcessPid(), spinning);
    EXPECT_EQ(evaluate(QStringLiteral("document.body.textContent")).toString(), QStringLiteral("again"));
}

} // namespace

