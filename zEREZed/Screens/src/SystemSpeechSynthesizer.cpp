/*
 * Speaks text through Qt's speech engine and turns its state changes into a finished or a
 * cancelled callback. speak() raises m_uttering, stop() notes in m_stopping that the end was asked
 * for, and the stateChanged slot reads both when the engine is Ready again to choose the handler.
 */
#include <zEREZed/Screens/SystemSpeechSynthesizer.h>

#include <QLocale>
#include <QTextToSpeech>

#include <algorithm>

namespace zEREZed {

namespace {

class SystemSpeechSynthesizer final : public SpeechSynthesizer {
public:
    SystemSpeechSynthesizer() {
        QObject::connect(&m_engine, &QTextToSpeech::stateChanged, &m_engine, [this](QTextToSpeech::State state) {
            if (state != QTextToSpeech::Ready || !m_uttering) {
                return;
            }
            // The flags are cleared and the handler copied before the call, so a handler may
            // itself call speak() or setHandlers() without its new state being overwritten
            // afterwards.
            m_uttering = false;
            const bool cancelled = m_stopping;
            m_stopping = false;
            const auto handler = cancelled ? m_cancelled : m_finished;
            if (handler) {
                handler();
            }
        });
    }
    // The slot captures this, and the handlers are destroyed before m_engine, which is declared
    // first; without the disconnect a late state change could reach members that are gone.
    ~SystemSpeechSynthesizer() override { QObject::disconnect(&m_engine, nullptr, nullptr, nullptr); }

    bool isSpeaking() const override { return m_engine.state() == QTextToSpeech::Speaking; }
    bool isPaused() const override { return m_engine.state() == QTextToSpeech::Paused; }
    void speak(const QString& text, float rate, const QString& language) override {
        const QLocale locale(language);
        // Without a voice for the book's language the engine's default speaks.
        if (m_engine.availableLocales().contains(locale)) {
            m_engine.setLocale(locale);
        }
        m_engine.setRate(engineSpeechRate(rate));
        m_uttering = true;
        m_stopping = false;
        m_engine.say(text);
    }
    void stop(bool immediate) override {
        if (m_uttering) {
            m_stopping = true;
        }
        m_engine.stop(immediate ? QTextToSpeech::BoundaryHint::Immediate : QTextToSpeech::BoundaryHint::Word);
    }
    void pause() override { m_engine.pause(QTextToSpeech::BoundaryHint::Word); }
    void resume() override { m_engine.resume(); }
    void setHandlers(std::function<void()> finished, std::function<void()> cancelled) override {
        m_finished = std::move(finished);
        m_cancelled = std::move(cancelled);
    }

private:
    QTextToSpeech m_engine;
    bool m_uttering = false;
    bool m_stopping = false;
    std::function<void()> m_finished;
    std::function<void()> m_cancelled;
};

} // namespace

double engineSpeechRate(float utteranceRate) {
    // 0.5 becomes 0, the engine's normal rate; 0 becomes -1 and 1 becomes 1, while 1.5 would give
    // 2 and is held at 1.
    return std::clamp((double(utteranceRate) - 0.5) * 2, -1.0, 1.0);
}

SpeechSynthesizerFactory systemSpeechSynthesizerFactory() {
    return [] { return std::make_shared<SystemSpeechSynthesizer>(); };
}

} // namespace zEREZed
