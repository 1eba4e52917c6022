// Whether the device has what the Firebase services need, as the dependency check answers it.
//
// Any thread may call `ToString`.
#pragma once

#include <string>

namespace Firebase {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdaterequired,
    UnavailableUpdating,
    UnavailableOther,
};

// The value's name ("UnavailableMissing"); a value outside the enumeration gives its number.
std::string ToString(DependencyStatus status);

} // namespace Firebase
