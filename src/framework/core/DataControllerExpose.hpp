// Marks the scene object that shows the data store; it has no behaviour of its own.
#pragma once

#include "engine/Component.hpp"

namespace Vantrel {

class DataControllerExpose : public engine::Component {};

} // namespace Vantrel
