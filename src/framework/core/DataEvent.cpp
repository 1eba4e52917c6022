/*
 * Drops a record type's observer list without destroying it under a running delivery: Erase parks
 * a list in use in s_detached, and Release frees it when the last Delivery ends.
 */
#include "framework/core/DataEvent.hpp"

#include <algorithm>

namespace Vantrel::DataEvent {

void DataEvent::Erase(std::int32_t key) {
    auto found = std::find_if(m_observers.begin(), m_observers.end(),
                              [key](const auto& entry) { return entry.first == key; });
    if (found == m_observers.end()) {
        return;
    }
    if (found->second->delivering > 0) {
        found->second->detached = true;
        s_detached.push_back(std::move(found->second));
    }
    m_observers.erase(found);
}

void DataEvent::Release(ObserverList& list) {
    std::erase_if(s_detached, [&](const auto& detached) { return detached.get() == &list; });
}

} // namespace Vantrel::DataEvent
