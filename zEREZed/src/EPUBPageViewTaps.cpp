#include <zEREZed/EPUBPageView.h>

#include <zEREZed/PageScripts.h>
#include <zEREZed/ScriptReplies.h>

#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Sleep.h>
#include <Platform/Concurrency/Timer.h>

#include <chrono>

// The page view as a view on screen: its frame and layout, the night-mode backdrop, taps on
// the page and its share of the edit menu.
namespace zEREZed {

namespace {

Platform::Async<std::optional<QString>> selectedText(std::shared_ptr<PageWebView> webView) {
    try {
        co_return co_await js(*webView, PageScripts::selectedText());
    } catch (...) {
        co_return std::nullopt; // a script error counts as no selection
    }
}

// What the page says of a tap at `at` (its own coordinates): whether the element there is a
// link or a control a click works (a button, a field, an audio or video player's controls), and
// whether text is selected. Both in one question, so that the tap waits no longer than for the
// selection alone. A script error counts as neither.
struct TapAnswer {
    bool control = false;
    bool selection = false;
};

Platform::Async<TapAnswer> askAboutTap(std::shared_ptr<PageWebView> webView, QPointF at) {
    QVariant reply;
    try {
        reply = co_await webView->evaluate(PageScripts::tap(at.x(), at.y()));
    } catch (...) {
        co_return TapAnswer{};
    }
    const QVariantList parts = reply.toList();
    if (parts.size() != 2) {
        co_return TapAnswer{};
    }
    co_return TapAnswer{parts[0].toBool(), textReply(parts[1]).has_value()};
}

// How long a tap waits for the page to say what is under it and whether text is selected. A
// page held by a script of its own (one that never yields) says nothing: the tap is then the
// reader's, and the bars come or go at once. Its late answer is dropped.
constexpr std::chrono::milliseconds tapAnswerTime{1000};

// One tap's end: by the page's answer or by the time that answer has.
struct TapEnd {
    bool settled = false;
    Platform::Timer answerTime;
};

// The page's height: the expression answers a number, which the text-only bridge would drop,
// so a number and a numeric text are both read. None when the script fails.
Platform::Async<std::optional<double>> documentHeight(std::shared_ptr<PageWebView> webView) {
    QVariant reply;
    try {
        reply = co_await webView->evaluate(PageScripts::documentHeight());
    } catch (...) {
        co_return std::nullopt;
    }
    switch (reply.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        co_return reply.toDouble();
    case QMetaType::QString: {
        bool ok = false;
        const double height = reply.toString().toDouble(&ok);
        co_return ok ? std::optional<double>(height) : std::nullopt;
    }
    default:
        co_return std::nullopt;
    }
}

} // namespace

void EPUBPageView::webViewDidFail(std::shared_ptr<PageWebView> webView, const PageViewError& error) {
    if (!webView || webView != m_subview) {
        return; // not the load this page waits for
    }
    status = Status::failed;
    if (m_renderWait) {
        m_renderWait->fail(error);
    }
}

void EPUBPageView::setFrame(QRectF frame) {
    if (frame == m_frame) {
        return;
    }
    m_frame = frame;
    if (const auto webView = m_webView.lock()) {
        webView->setFrameSize(frame.size());
        webView->reload();
    }
}

void EPUBPageView::layoutSubviews() {
    if (const auto webView = m_webView.lock()) {
        webView->reload();
        webView->setupScrollDirection();
    }
}

void EPUBPageView::didMoveToSuperview(bool hasSuperview) {
    const auto webView = m_webView.lock();
    if (hasSuperview && webView && status.value() == Status::loaded) {
        webView->setAlpha(1);
    }
}

Platform::Task<void> EPUBPageView::refreshPageMode() {
    const auto webView = m_webView.lock();
    const auto reader = m_reader;
    auto body = [self = shared_from_this(), webView, reader]() -> Platform::Async<void> {
        if (!webView || !reader) {
            co_return;
        }
        const auto host = self->m_colorViewHost.lock();
        if (!reader->nightMode()) {
            if (host) {
                host->setColorViewFrame(QRectF()); // hidden
            }
            co_return;
        }
        const std::optional<double> height = co_await documentHeight(webView);
        co_await Platform::MainActor::shared().enter();
        if (!height || !host) {
            co_return; // without a height or a backdrop, the backdrop stays as it is
        }
        const QSizeF content = webView->intrinsicContentSize();
        const QSizeF frame = webView->frameSize();
        const double below = content.height() - *height;
        host->setColorViewFrame(QRectF(content.width(), frame.height() - below, frame.width(), below));
    };
    return Platform::Task<void>::on(Platform::MainActor::shared(), std::move(body));
}

void EPUBPageView::hideBarsAfterTap(ReaderContentViewController* center, const EPUBReader& reader) {
    if (!reader.configuration()->shouldHideNavigationOnTap) {
        return;
    }
    if (center) {
        // The screen's own reader decides too; a screen that does not say shows this one.
        const auto centerReader = center->reader();
        if (!centerReader || centerReader->configuration()->shouldHideNavigationOnTap) {
            center->updateBarsStatus(true, false);
        }
    }
    m_menuIsVisible = false;
}

void EPUBPageView::showBarsAfterTap(ReaderContentViewController& center) {
    if (m_shouldShowBar && !m_menuIsVisible) {
        center.toggleBars();
    } else if (const auto webView = m_webView.lock(); webView && !webView->isMenuVisible()) {
        // A highlight's menu came up and has gone since: this tap (the one that closed it, or
        // the first after) shows no bars, and the taps after it show them again, as before the
        // highlight was touched; else the bars never came back on this page.
        m_shouldShowBar = true;
        m_menuIsVisible = false;
    }
}

Platform::Task<void> EPUBPageView::handleTapGesture(std::optional<QPointF> at) {
    auto body = [self = shared_from_this(), at]() -> Platform::Async<void> {
        const auto reader = self->m_reader;
        if (!reader) {
            co_return;
        }
        if (const auto delegate = self->m_delegate.lock()) {
            delegate->pageTap(*self);
        }
        const auto center = reader->readerCenter();
        const bool barsHidden = center && center->barsHidden().value_or(false);
        // A click that follows a link or works a control of the page (a button, the play
        // button of an audio player) is the control's: the bars stay as they are. A page still
        // loading is not asked: nothing of it is shown yet, and one whose script never yields
        // would never answer.
        const auto tapped = self->status.value() == Status::loading ? nullptr : self->m_webView.lock();
        const auto end = std::make_shared<TapEnd>();
        if (tapped) {
            end->answerTime.start(tapAnswerTime, [weak = std::weak_ptr<TapEnd>(end), self, reader, center, barsHidden] {
                const auto late = weak.lock();
                if (!late || late->settled) {
                    return;
                }
                late->settled = true;
                if (!barsHidden) {
                    self->hideBarsAfterTap(center.get(), *reader);
                } else if (center) {
                    self->showBarsAfterTap(*center);
                }
            });
        }
        std::optional<TapAnswer> answer;
        if (tapped && at) {
            answer = co_await askAboutTap(tapped, *at);
            co_await Platform::MainActor::shared().enter();
            if (end->settled) {
                co_return; // the page answered too late: the tap was the reader's
            }
            if (self->m_subview && self->m_subview != tapped) {
                // Loaded anew before it answered (the click followed a link to the chapter
                // the page now shows), its web view ended: the click was the page's.
                end->settled = true;
                end->answerTime.stop();
                co_return;
            }
            if (answer->control) {
                end->answerTime.stop();
                co_return;
            }
        }
        if (center && center->barsHidden().value_or(false)) {
            // A tap that ends a selection does not bring the bars back.
            bool selection = answer && answer->selection;
            if (!answer && tapped) {
                selection = (co_await selectedText(tapped)).has_value();
                co_await Platform::MainActor::shared().enter();
                if (end->settled) {
                    co_return;
                }
            }
            end->settled = true;
            end->answerTime.stop();
            if (selection) {
                co_return;
            }
            co_await Platform::sleep(0.4);
            co_await Platform::MainActor::shared().enter();
            self->showBarsAfterTap(*center);
            co_return;
        }
        end->settled = true;
        end->answerTime.stop();
        self->hideBarsAfterTap(center.get(), *reader);
    };
    return Platform::Task<void>::on(Platform::MainActor::shared(), std::move(body));
}

bool EPUBPageView::canPerformAction(const QString&) {
    const auto webView = m_webView.lock();
    if (!webView) {
        return false;
    }
    auto body = [webView]() -> Platform::Async<void> {
        if (webView->menuItemsAreEmpty()) {
            webView->setIsColors(false);
        }
        if (webView->isShare() || webView->isColors()) {
            co_return;
        }
        const auto text = co_await selectedText(webView);
        co_await Platform::MainActor::shared().enter();
        webView->setIsOneWord(text && text->split(QLatin1Char(' ')).size() == 1);
    };
    Platform::Task<void>::on(Platform::MainActor::shared(), std::move(body));
    return false; // the page view itself performs none of the menu's actions
}

bool EPUBPageView::shouldRecognizeSimultaneously(bool recognizerOnReaderWebView, bool otherIsLongPress) {
    if (!recognizerOnReaderWebView) {
        return false;
    }
    if (!otherIsLongPress) {
        return true;
    }
    if (const auto webView = m_webView.lock(); webView && webView->isMenuVisible()) {
        webView->setMenuVisible(false, true, QRectF());
    }
    return false;
}

std::shared_ptr<ReaderDictionaryPresenter> EPUBPageView::viewControllerForPresentingUIReferenceLibrary() {
    const auto delegate = m_delegate.lock();
    return delegate ? delegate->viewControllerForPresentingUIReferenceLibrary() : nullptr;
}

} // namespace zEREZed
