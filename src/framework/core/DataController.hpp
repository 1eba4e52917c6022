// A process-wide store of at most one value record per type: whoever opens a scene leaves the
// record for it here, and the scene's controller reads it by type.
//
// Main thread only. Records go in and come out as copies (shallow: texts, actions and handles
// inside a record are shared). The store is never cleared.
#pragma once

#include "framework/core/ValueRecord.hpp"

#include <any>
#include <typeindex>
#include <unordered_map>

namespace Vantrel {

class DataController {
public:
    DataController() = delete;

    // Stores a copy of `data` under T, replacing what was stored under T.
    template <ValueRecord T>
    static void Add(T data) {
        m_dataList.insert_or_assign(Key<T>(), std::any(std::move(data)));
    }

    // A copy of the record stored under T, or the default record. Throws std::bad_any_cast only
    // when the entry was replaced by a value of another type through `GetAll`.
    template <ValueRecord T>
    static T Get() {
        const auto found = m_dataList.find(Key<T>());
        if (found == m_dataList.end() || !found->second.has_value()) {
            return T{};
        }
        return std::any_cast<const T&>(found->second);
    }

    template <ValueRecord T>
    static void Remove() {
        if (Exist<T>()) {
            m_dataList.erase(Key<T>());
        }
    }

    // The live map itself, not a copy.
    static std::unordered_map<std::type_index, std::any>& GetAll() { return m_dataList; }

private:
    template <class T>
    static std::type_index Key() {
        return std::type_index(typeid(T));
    }

    template <class T>
    static bool Exist() {
        return m_dataList.contains(Key<T>());
    }

    inline static std::unordered_map<std::type_index, std::any> m_dataList;
};

} // namespace Vantrel
