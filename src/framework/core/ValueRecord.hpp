// What the data store, the event bus and the data controllers accept: records that are copied
// when assigned or passed, never pointers or references to shared objects.
#pragma once

#include <concepts>
#include <type_traits>

namespace Vantrel {

template <class T>
concept ValueRecord = std::copyable<T> && std::default_initializable<T> && !std::is_pointer_v<T> &&
                      !std::is_reference_v<T>;

} // namespace Vantrel
