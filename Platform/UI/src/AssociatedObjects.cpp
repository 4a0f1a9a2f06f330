#include <Platform/UI/AssociatedObjects.h>

#include "ViewExtras.h"

namespace Platform {

AssociatedObjects::~AssociatedObjects() {
    // Release one by one so that a destructor that reads the slots finds a consistent map.
    while (!m_slots.empty()) {
        auto node = m_slots.extract(m_slots.begin());
        node.mapped().object.reset();
    }
}

void AssociatedObjects::setErased(const void* key, std::shared_ptr<void> object, const std::type_info& type) {
    std::shared_ptr<void> previous;
    if (auto it = m_slots.find(key); it != m_slots.end()) {
        previous = std::move(it->second.object);
        if (object) {
            it->second = Slot{std::move(object), &type};
        } else {
            m_slots.erase(it);
        }
    } else if (object) {
        m_slots.emplace(key, Slot{std::move(object), &type});
    }
    previous.reset();
}

AssociatedObjects& associatedObjects(QObject* owner) {
    return detail::ViewExtras::of(owner)->associations;
}

} // namespace Platform
