/*
 * Checks how MulticastDelegate holds and calls its listeners, and how the small holders Weak and
 * Box treat their contents. Listeners are owned by the tests through shared_ptr, so dropping that
 * pointer shows what a weak reference leaves behind.
 */
#include <Utilities/Box.h>
#include <Utilities/MulticastDelegate.h>
#include <Utilities/Weak.h>

#include <gtest/gtest.h>

#include <QStringList>

using namespace Utilities;

namespace {

struct Listener {
    explicit Listener(QString name) : name(std::move(name)) {}
    QString name;
};

// Turns "does add() accept this type" into a value, so that a rejected call can be asserted
// instead of breaking the build.
template <class D, class V>
concept CanAdd = requires(D d, V v) { d.add(v); };

} // namespace

static_assert(!CanAdd<MulticastDelegate<int>, int>, "delegates must be objects");

TEST(MulticastDelegate, NotifiesLiveDelegatesOnceEachInOrderOfAdding) {
    MulticastDelegate<Listener> delegates;
    EXPECT_FALSE(delegates.hasSubscribers());
    QStringList calls;
    delegates.notify([&](Listener& l) { calls << l.name; });
    EXPECT_TRUE(calls.isEmpty());

    auto first = std::make_shared<Listener>("first");
    auto second = std::make_shared<Listener>("second");
    auto gone = std::make_shared<Listener>("gone");
    delegates += first;
    delegates += gone;
    delegates += second;
    // A second add of the same object neither calls it twice nor moves it: "first" stays ahead of
    // "second".
    delegates += first;
    // Destroys the listener while it is still registered, since the delegate list does not keep it
    // alive.
    gone.reset();

    delegates.notify([&](Listener& l) { calls << l.name; });
    EXPECT_EQ(calls, QStringList({"first", "second"}));
    EXPECT_TRUE(delegates.hasSubscribers());

    delegates -= first;
    delegates -= second;
    // "gone" was never removed explicitly, so a destroyed listener does not count as a subscriber.
    EXPECT_FALSE(delegates.hasSubscribers());
}

TEST(MulticastDelegate, DelegateRemovedDuringANotificationIsCalledInItButNotInTheNext) {
    MulticastDelegate<Listener> delegates;
    auto remover = std::make_shared<Listener>("remover");
    auto removed = std::make_shared<Listener>("removed");
    delegates += remover;
    delegates += removed;

    QStringList calls;
    const auto notify = [&] {
        delegates.notify([&](Listener& l) {
            calls << l.name;
            if (&l == remover.get()) {
                // The running notification still reaches the removed listener. The second one
                // calls only "remover", which here removes an absent listener without effect; that
                // makes three calls in all.
                delegates.remove(removed);
            }
        });
    };
    notify();
    notify();
    EXPECT_EQ(calls, QStringList({"remover", "removed", "remover"}));
}

TEST(ReferenceHolders, WeakForgetsADestroyedObjectAndBoxKeepsItsValue) {
    auto object = std::make_shared<Listener>("x");
    Weak<Listener> weak(object);
    EXPECT_EQ(weak.value(), object);
    object.reset();
    EXPECT_EQ(weak.value(), nullptr);

    const Box<QString> box(QStringLiteral("value"));
    EXPECT_EQ(box.value(), QStringLiteral("value"));
}
