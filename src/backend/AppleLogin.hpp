// Marks the scene object of the Apple sign-in; it has no behaviour of its own.
#pragma once

#include "engine/Component.hpp"

class AppleLogin : public engine::Component {};
