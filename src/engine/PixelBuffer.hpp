// The bytes of a texture's pixels: an array that can take over a buffer the image decoder
// allocated, so that a decoded picture is not copied (a 1024 x 512 banner is 2 MiB).
//
// Main thread only, like the texture holding it. Move-only. It names its members as the standard
// containers do (size, data, operator[]), which callers of the former std::vector rely on. Not
// supported: growing, copying.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace engine {

class PixelBuffer {
public:
    PixelBuffer() = default;
    // `size` bytes, all `value`.
    PixelBuffer(std::size_t size, std::uint8_t value);
    // Takes `bytes` (of `size` bytes), to be released with `release`.
    static PixelBuffer Adopt(std::uint8_t* bytes, std::size_t size, void (*release)(void*));

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    std::uint8_t* data() { return m_bytes.get(); }
    const std::uint8_t* data() const { return m_bytes.get(); }
    std::uint8_t& operator[](std::size_t i) { return m_bytes.get()[i]; }
    const std::uint8_t& operator[](std::size_t i) const { return m_bytes.get()[i]; }
    const std::uint8_t* begin() const { return data(); }
    const std::uint8_t* end() const { return data() + m_size; }

private:
    std::unique_ptr<std::uint8_t, void (*)(void*)> m_bytes{nullptr, &std::free};
    std::size_t m_size = 0;
};

} // namespace engine
