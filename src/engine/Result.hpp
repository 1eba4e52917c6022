// The outcome of an I/O operation: its value, or the one-line reason it failed.
//
// Any thread. The caller must look at it ([[nodiscard]]); reading the value of a failure, or the
// error of a success, is a programming error and aborts rather than returning something made up.
// Not supported: error codes or chains of causes; the reason is text meant for the log.
#pragma once

#include <cstdlib>
#include <string>
#include <utility>
#include <variant>

namespace engine {

// What a failed operation returns: `return engine::Failure{"no such file: " + path};`
struct Failure {
    std::string message;
};

template <typename T = void>
class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : m_state(std::in_place_index<1>, std::move(failure)) {}

    bool Ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return Ok(); }

    T& Value() & { return Checked<0>(*this); }
    const T& Value() const& { return Checked<0>(*this); }
    T&& Value() && { return std::move(Checked<0>(*this)); }
    T& operator*() & { return Value(); }
    const T& operator*() const& { return Value(); }
    T* operator->() { return &Value(); }
    const T* operator->() const { return &Value(); }

    const std::string& Error() const { return Checked<1>(*this).message; }

private:
    template <std::size_t I, typename Self>
    static auto& Checked(Self& self) {
        if (self.m_state.index() != I) {
            std::abort();
        }
        return std::get<I>(self.m_state);
    }

    std::variant<T, Failure> m_state;
};

// An operation with nothing to return but its success.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : m_failed(true), m_error(std::move(failure.message)) {}

    bool Ok() const { return !m_failed; }
    explicit operator bool() const { return Ok(); }

    const std::string& Error() const {
        if (!m_failed) {
            std::abort();
        }
        return m_error;
    }

private:
    bool m_failed = false;
    std::string m_error;
};

using Status = Result<void>;

} // namespace engine
