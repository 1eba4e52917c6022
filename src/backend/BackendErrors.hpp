// Categories of backend failures. Every failure this system produces carries `Network`.
#pragma once

#include <cstdint>

namespace Kavrik::Backend {

enum class BackendErrors : std::int32_t { None = 0, Network = 1, NotLogged = 2, GenericError = 3 };

} // namespace Kavrik::Backend
