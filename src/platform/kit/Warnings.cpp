/*
 * Logs a warning's text, then raises its id; an unknown id logs no text but still reaches
 * listeners.
 */
#include "platform/kit/Warnings.hpp"

#include "engine/Log.hpp"
#include "platform/kit/LocalizedText.hpp"

#include <string>

namespace kit {

void Warnings::Show(int lineId) {
    engine::Log::Info("kit: warning: " + std::string(LocalizedText::Line(lineId).value_or("")));
    Shown.Invoke(lineId);
}

} // namespace kit
