// A list of listeners called in the order they were added, for engine notifications such as a
// button tap or the end of a video clip.
//
// Main thread only. Listeners may add or remove listeners while the event is being raised:
// removed ones are not called any more, added ones wait for the next `Invoke`.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;
    using Id = std::uint64_t;

    // Returns an id for `RemoveListener`; an empty listener is ignored (id 0).
    Id AddListener(Listener listener) {
        if (!listener) {
            return 0;
        }
        m_entries.push_back({++m_lastId, std::move(listener)});
        return m_lastId;
    }

    void RemoveListener(Id id) {
        for (auto& entry : m_entries) {
            if (entry.id == id) {
                entry.id = 0;
            }
        }
        Compact();
    }

    void RemoveAllListeners() {
        for (auto& entry : m_entries) {
            entry.id = 0;
        }
        Compact();
    }

    std::size_t ListenerCount() const {
        std::size_t count = 0;
        for (const auto& entry : m_entries) {
            count += entry.id != 0;
        }
        return count;
    }

    void Invoke(Args... args) {
        ++m_depth;
        const std::size_t count = m_entries.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (m_entries[i].id != 0) {
                // A copy, so that a listener removing itself does not destroy the running one.
                Listener listener = m_entries[i].listener;
                listener(args...);
            }
        }
        --m_depth;
        Compact();
    }

private:
    struct Entry {
        Id id;
        Listener listener;
    };

    void Compact() {
        if (m_depth == 0) {
            std::erase_if(m_entries, [](const Entry& entry) { return entry.id == 0; });
        }
    }

    std::vector<Entry> m_entries;
    Id m_lastId = 0;
    int m_depth = 0;
};

} // namespace engine
