// The outcome of a backend operation: failures travel as responses with the error flag set,
// never as thrown errors.
#pragma once

#include "backend/BackendErrors.hpp"

#include <string>

namespace Kavrik::Backend {

class BaseResponse {
public:
    BaseResponse() = default;
    BaseResponse(BackendErrors errorCode, std::string errorMessage) {
        // In a constructor C++ calls this class's setter, not an override: the flag is set here.
        SetHasError(true);
        m_errorMessage = std::move(errorMessage);
        m_errorCode = errorCode;
    }
    virtual ~BaseResponse() = default;

    virtual bool HasError() const { return m_hasError; }
    virtual void SetHasError(bool hasError) { m_hasError = hasError; }

    const std::string& ErrorMessage() const { return m_errorMessage; }
    void SetErrorMessage(std::string message) { m_errorMessage = std::move(message); }
    BackendErrors ErrorCode() const { return m_errorCode; }
    void SetErrorCode(BackendErrors code) { m_errorCode = code; }

private:
    bool m_hasError = false;
    std::string m_errorMessage;
    BackendErrors m_errorCode = BackendErrors::None;
};

} // namespace Kavrik::Backend
