// A process-wide publish/subscribe bus in which the type of the published record is the channel.
//
// Main thread only; delivery is synchronous and in registration order. The walk over observers
// is over the live list: an observer that unregisters itself makes the one behind it miss the
// record being delivered, and an observer registered during delivery gets it. Observers compare
// equal when they call the same handler on the same receiver, so `Unregister` takes a freshly
// made observer. A failure thrown by an observer ends that delivery and reaches the publisher.
#pragma once

#include "framework/core/ValueRecord.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Vantrel::DataEvent {

// A callback taking a T, with the identity `Unregister` compares. A call reads all it needs
// from the observer before the handler runs, so the handler may remove it from its list.
template <class T>
class Observer {
public:
    Observer() = default; // an absent callback: registered, it is skipped

    template <class R, class Arg>
    Observer(R* receiver, void (R::*handler)(Arg))
        : m_receiver(receiver), m_handlerType(&typeid(handler)) {
        static_assert(sizeof(handler) <= sizeof(m_handler));
        std::memcpy(m_handler.data(), &handler, sizeof(handler));
        m_invoke = [](const Observer& self, T value) {
            void (R::*method)(Arg);
            std::memcpy(&method, self.m_handler.data(), sizeof(method));
            (static_cast<R*>(const_cast<void*>(self.m_receiver))->*method)(std::move(value));
        };
    }

    template <class Arg>
    Observer(void (*handler)(Arg)) : m_handlerType(&typeid(handler)) {
        std::memcpy(m_handler.data(), &handler, sizeof(handler));
        m_invoke = [](const Observer& self, T value) {
            void (*function)(Arg);
            std::memcpy(&function, self.m_handler.data(), sizeof(function));
            function(std::move(value));
        };
    }

    // A callable without a receiver: equal only to copies of itself.
    static Observer FromFunction(std::function<void(T)> function) {
        Observer observer;
        if (function) {
            observer.m_function = std::make_shared<std::function<void(T)>>(std::move(function));
            observer.m_invoke = [](const Observer& self, T value) {
                const auto function = self.m_function; // kept alive through the call
                (*function)(std::move(value));
            };
        }
        observer.m_handlerType = &typeid(Observer);
        const std::uint64_t id = ++s_lastAnonymousId;
        std::memcpy(observer.m_handler.data(), &id, sizeof(id));
        return observer;
    }

    explicit operator bool() const { return m_invoke != nullptr; }
    void operator()(T value) const { m_invoke(*this, std::move(value)); }

    friend bool operator==(const Observer& a, const Observer& b) {
        return a.m_receiver == b.m_receiver && a.m_handlerType == b.m_handlerType &&
               a.m_handler == b.m_handler;
    }

private:
    inline static std::atomic<std::uint64_t> s_lastAnonymousId{0};

    void (*m_invoke)(const Observer&, T) = nullptr;
    const void* m_receiver = nullptr;
    const std::type_info* m_handlerType = nullptr;
    std::array<unsigned char, 2 * sizeof(void*)> m_handler{};
    // Only for FromFunction; shared, so that a call in progress keeps it alive.
    std::shared_ptr<std::function<void(T)>> m_function;
};

class DataEvent {
public:
    DataEvent() = default;

    template <ValueRecord T>
    static void Register(Observer<T> observer) {
        const std::int32_t key = GetGenericHash<T>();
        ObserverList* list = Find(key);
        if (!list) {
            m_observers.emplace_back(key, std::make_unique<TypedList<T>>());
            list = m_observers.back().second.get();
        }
        static_cast<TypedList<T>*>(list)->entries.push_back(std::move(observer));
    }

    template <ValueRecord T, class R, class Arg>
    static void Register(R* receiver, void (R::*handler)(Arg)) {
        Register<T>(Observer<T>(receiver, handler));
    }

    template <ValueRecord T>
    static void Unregister(const Observer<T>& observer) {
        const std::int32_t key = GetGenericHash<T>();
        auto* list = static_cast<TypedList<T>*>(Find(key));
        if (!list) {
            return;
        }
        auto& entries = list->entries;
        if (auto found = std::find(entries.begin(), entries.end(), observer);
            found != entries.end()) {
            entries.erase(found);
        }
        if (entries.empty()) {
            Erase(key);
        }
    }

    template <ValueRecord T, class R, class Arg>
    static void Unregister(R* receiver, void (R::*handler)(Arg)) {
        Unregister<T>(Observer<T>(receiver, handler));
    }

    template <ValueRecord T>
    static void Notify(T value) {
        auto* list = static_cast<TypedList<T>*>(Find(GetGenericHash<T>()));
        if (!list) {
            return;
        }
        Delivery delivery(*list);
        const auto& entries = list->entries;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i]) {
                entries[i](value);
            }
        }
    }

private:
    struct ObserverList {
        virtual ~ObserverList() = default;
        int delivering = 0;
        bool detached = false; // erased from the map while a delivery was walking it
    };

    template <class T>
    struct TypedList final : ObserverList {
        std::vector<Observer<T>> entries;
    };

    // Marks a delivery on a list, which then outlives its erasure until the delivery is over.
    class Delivery {
    public:
        explicit Delivery(ObserverList& list) : m_list(list) { ++m_list.delivering; }
        ~Delivery() {
            if (--m_list.delivering == 0 && m_list.detached) {
                Release(m_list);
            }
        }
        Delivery(const Delivery&) = delete;
        Delivery& operator=(const Delivery&) = delete;

    private:
        ObserverList& m_list;
    };

    // Each record type gets its own key for the whole run.
    template <class T>
    static std::int32_t GetGenericHash() {
        static const std::int32_t key = ++s_lastKey;
        return key;
    }

    static ObserverList* Find(std::int32_t key) {
        for (auto& [listKey, list] : m_observers) {
            if (listKey == key) {
                return list.get();
            }
        }
        return nullptr;
    }

    static void Erase(std::int32_t key);
    static void Release(ObserverList& list);

    inline static std::atomic<std::int32_t> s_lastKey{0};
    // Few record types travel on the bus, so a flat map is the fastest lookup.
    inline static std::vector<std::pair<std::int32_t, std::unique_ptr<ObserverList>>> m_observers;
    inline static std::vector<std::unique_ptr<ObserverList>> s_detached;
};

} // namespace Vantrel::DataEvent
