/*
 * Keeps observers in a shared state block keyed by increasing ids, and hands each registrant a
 * token that knows its id. The centre owns that block while tokens refer to it weakly, so a token
 * can tell that the centre is gone. Registering, ending an observation and collecting the
 * observers for a post all lock the block's mutex; the calls themselves run after it is released.
 */
#include <Platform/NotificationCenter.h>

#include <utility>
#include <vector>

namespace Platform {

struct NotificationCenterState {
    struct Entry {
        QString name;
        // Shared so that the list taken by a post keeps the callable alive even if its token ends
        // during that post.
        std::shared_ptr<NotificationCenter::Observer> observer;
    };
    std::mutex mutex;
    // Starts at 1 because id 0 marks a token that observes nothing.
    std::uint64_t nextId = 1;
    // Ids only grow, so iterating this ordered map gives the order of addition.
    std::map<std::uint64_t, Entry> observers;
};

NotificationCenter::Token::Token(std::weak_ptr<NotificationCenterState> state, std::uint64_t id)
    : m_state(std::move(state)), m_id(id) {}

NotificationCenter::Token& NotificationCenter::Token::operator=(Token&& other) noexcept {
    if (this != &other) {
        // Ends the observation held so far, which would otherwise stay registered with no token to
        // remove it.
        reset();
        m_state = std::move(other.m_state);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

NotificationCenter::Token::~Token() {
    reset();
}

void NotificationCenter::Token::reset() {
    if (m_id == 0) {
        return;
    }
    if (auto state = m_state.lock()) {
        std::lock_guard lock(state->mutex);
        state->observers.erase(m_id);
    }
    m_id = 0;
    m_state.reset();
}

NotificationCenter::NotificationCenter() : m_state(std::make_shared<NotificationCenterState>()) {}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

NotificationCenter::Token NotificationCenter::addObserver(const QString& name, Observer observer) {
    std::lock_guard lock(m_state->mutex);
    const std::uint64_t id = m_state->nextId++;
    m_state->observers.emplace(
        id, NotificationCenterState::Entry{name, std::make_shared<Observer>(std::move(observer))});
    return Token(m_state, id);
}

void NotificationCenter::post(const QString& name, const QVariant& object) {
    // Observers run outside the lock so that they may add or remove observers.
    std::vector<std::shared_ptr<Observer>> matching;
    {
        std::lock_guard lock(m_state->mutex);
        for (const auto& [id, entry] : m_state->observers) {
            if (entry.name == name) {
                matching.push_back(entry.observer);
            }
        }
    }
    for (const auto& observer : matching) {
        (*observer)(name, object);
    }
}

} // namespace Platform
