/*
 * Builds the one-line text of a failed call, leaving out an empty status or message.
 */
#include "platform/playfab/PlayFabError.hpp"

#include <algorithm>

namespace PlayFab {

std::string PlayFabError::GenerateErrorReport() const {
    std::string report = "HTTP " + std::to_string(HttpCode);
    if (!HttpStatus.empty()) {
        report += " " + HttpStatus;
    }
    report += ", " + (ErrorName.empty() ? std::string("error") : ErrorName) + " (" +
              std::to_string(ErrorCode) + ")";
    if (!ErrorMessage.empty()) {
        report += ": " + ErrorMessage;
    }
    for (const auto& [member, messages] : ErrorDetails) {
        // Members come in the map's sorted order. DisplayName with "too short" and "taken" gives
        // "; DisplayName: too short, taken"; a member without messages still shows its name and
        // colon.
        report += "; " + member + ":";
        for (std::size_t i = 0; i < messages.size(); ++i) {
            report += (i == 0 ? " " : ", ") + messages[i];
        }
    }
    // The backend's text may hold line breaks; a report is read as one line.
    std::replace_if(
        report.begin(), report.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; },
        ' ');
    return report;
}

} // namespace PlayFab
