#pragma once

#include <map>
#include <memory>
#include <typeinfo>

class QObject;

namespace Platform {

/// Objects attached to an owner under keys (each key the address of a private static value),
/// held strongly and released when the owner goes, or when the slot is emptied or replaced.
/// Main thread only.
class AssociatedObjects {
public:
    AssociatedObjects() = default;
    ~AssociatedObjects();
    AssociatedObjects(const AssociatedObjects&) = delete;
    AssociatedObjects& operator=(const AssociatedObjects&) = delete;

    /// The object in the slot when it is a `T`, else null.
    template <class T>
    std::shared_ptr<T> get(const void* key) const {
        const auto it = m_slots.find(key);
        if (it == m_slots.end() || *it->second.type != typeid(T)) {
            return nullptr;
        }
        return std::static_pointer_cast<T>(it->second.object);
    }
    /// Stores `object` in the slot (null empties it). What the slot held is released after
    /// the new value is in place, so its destructor may use the slots.
    template <class T>
    void set(const void* key, std::shared_ptr<T> object) {
        setErased(key, std::static_pointer_cast<void>(std::move(object)), typeid(T));
    }
    bool contains(const void* key) const { return m_slots.count(key) != 0; }

private:
    struct Slot {
        std::shared_ptr<void> object;
        const std::type_info* type;
    };
    void setErased(const void* key, std::shared_ptr<void> object, const std::type_info& type);
    std::map<const void*, Slot> m_slots;
};

/// The associated objects of `owner`, made on first use; they go when the owner is destroyed.
AssociatedObjects& associatedObjects(QObject* owner);

} // namespace Platform
