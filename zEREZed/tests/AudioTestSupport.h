/*
 * Supplies fakes that keep what the audio player tells them, so that tests can read it back
 * without sound or a screen. Nothing here moves by itself: a test sets a clip's time and calls its
 * finished handler. The screen is nested, with a container holding a center, which holds a cell
 * with one page. One helper ties such a screen to a reader, and two more build media overlay
 * elements by hand.
 */
#pragma once

#include "ReaderFakes.h"
#include "TestBooks.h"

#include <zEREZed/AudioPlayer.h>
#include <zEREZed/EPUBReader.h>
#include <zEREZed/Smil.h>

#include <Platform/UserDefaults.h>

#include <QMap>
#include <QPointF>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Fakes of what the reader's player drives: a recording's player, and a reader screen whose
// page answers "playAudio()" and whose moves and marks are recorded.
namespace zEREZed::testbooks {

struct FakeClip final : ClipAudioPlayer {
    double currentTime() const override { return time; }
    // Records the seeks the player asks for. A test writes to `time` directly, so playback it
    // pretends does not count as a seek.
    void setCurrentTime(double seconds) override {
        time = seconds;
        seeks.push_back(seconds);
    }
    bool isPlaying() const override { return playingNow; }
    void play() override { playingNow = true; }
    void pause() override { playingNow = false; }
    void stop() override { playingNow = false; }
    void setRate(float value) override { playRate = value; }
    float rate() const override { return playRate; }
    std::optional<double> duration() const override { return length; }
    void setFinishedHandler(std::function<void()> handler) override { finished = std::move(handler); }

    QByteArray data;
    double time = 0;
    bool playingNow = false;
    // Starts at 0, which is none of the reading rates, so a rate seen in a test was set by the
    // player.
    float playRate = 0;
    // While unset, duration() reports an unknown length.
    std::optional<double> length;
    std::vector<double> seeks;
    // Empty until the player sets its handler; calling an empty std::function throws
    // std::bad_function_call.
    std::function<void()> finished;
};

struct OverlayPage final : ReaderPageView {
    struct Web final : ReaderWebView {
        QPointF contentOffset() const override { return {}; }
    };
    std::shared_ptr<ReaderWebView> webView() const override { return web; }
    Platform::Async<void> setNightMode(bool) override { co_return; }
    Platform::Async<void> setFontName(QString) override { co_return; }
    Platform::Async<void> setFontSize(QString) override { co_return; }
    // Counts in the coroutine's body, so a call shows once that body has run. It starts no
    // playback.
    Platform::Async<void> playAudio() override {
        ++playAudioCalls;
        co_return;
    }
    std::shared_ptr<Web> web = std::make_shared<Web>();
    int playAudioCalls = 0;
};

struct OverlayCell final : ReaderPageCell {
    // Returns the same page on each call, so the count of playAudio() requests adds up over a
    // test.
    std::shared_ptr<ReaderPageView> pageView() override { return page; }
    std::shared_ptr<OverlayPage> page = std::make_shared<OverlayPage>();
};

struct OverlayCenter final : FakeCenter<OverlayCell> {
    Platform::Async<void> changePageWithAudioMarkID(QString href, QString mark) override {
        // Kept as one string: "ch1.xhtml" and "p1" give "ch1.xhtml#p1". The order of the list is
        // the order in which the marks were made.
        marks.append(href + u'#' + mark);
        co_return;
    }
    Platform::Async<void> changePageToNext() override {
        ++nextMoves;
        co_return;
    }
    Platform::Async<void> changePageToPrevious() override {
        ++previousMoves;
        co_return;
    }
    std::optional<QString> currentChapterHref() const override { return shownChapter; }
    QStringList marks;
    int nextMoves = 0;
    int previousMoves = 0;
    /// The href of the chapter on screen, as the table of contents names it.
    std::optional<QString> shownChapter;
};

using OverlayContainer = FakeContainer<OverlayCenter>;

/// The reader of a small generated book, shown by `container`, with the standard preference
/// defaults registered (so the stored rate index is 1). Preferences are kept in `folder`.
inline std::shared_ptr<EPUBReader> makeShownReader(const QString& folder,
                                                   const std::shared_ptr<OverlayContainer>& container) {
    // Comes before the reader is made, so that preferences used from here on belong to the test's
    // own folder.
    Platform::UserDefaults::setStandardStorageFile(folder + QStringLiteral("/defaults.dat"));
    BookFiles files;
    files.manifest = QStringLiteral("<item id=\"c\" href=\"c.xhtml\" media-type=\"application/xhtml+xml\"/>");
    files.spine = QStringLiteral("<itemref idref=\"c\"/>");
    files.extra.insert(QStringLiteral("OEBPS/c.xhtml"), "<html/>");
    auto reader = EPUBReader::make(
        std::make_shared<MemoryDecompressor>(QStringLiteral("/x/Talk.epub"), files.files()),
        std::make_shared<ReaderConfiguration>(std::nullopt, false), folder + QStringLiteral("/unzip"));
    // Ties the two in both directions: the container holds the reader, and the reader is told its
    // container.
    container->held = reader;
    reader->setReaderContainer(container);
    reader->registerDefaults(ReaderUserDefaults::standardDefaults());
    return reader;
}

inline ePUB::SmilElementPtr node(const QString& name, QMap<QString, QString> attributes = {},
                                 QList<ePUB::SmilElementPtr> children = {}) {
    // An empty map is passed on as no attributes at all, so elements built here have either none
    // or at least one.
    auto element = std::make_shared<ePUB::SmilElement>(name, attributes.isEmpty() ? std::nullopt
                                                                            : std::optional(attributes));
    element->children = std::move(children);
    return element;
}

// A clip of `audio` from `begin` to `end` for the text fragment `text`.
inline ePUB::SmilElementPtr clip(const QString& text, const QString& audio, const QString& begin,
                                 const QString& end) {
    QMap<QString, QString> times{{QStringLiteral("src"), audio}};
    // An empty time leaves its attribute out instead of writing an empty one. This is how a test
    // builds a clip without an end.
    if (!begin.isEmpty()) {
        times.insert(QStringLiteral("clipBegin"), begin);
    }
    if (!end.isEmpty()) {
        times.insert(QStringLiteral("clipEnd"), end);
    }
    // The shape is a par with two children, the text first and then the audio, each with its own
    // src.
    return node(QStringLiteral("par"), {},
                {node(QStringLiteral("text"), {{QStringLiteral("src"), text}}), node(QStringLiteral("audio"), times)});
}

} // namespace zEREZed::testbooks
