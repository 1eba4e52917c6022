/*
 * Builds the pixel array either by allocating and filling it or by taking over a buffer together
 * with the function that frees it.
 */
#include "engine/PixelBuffer.hpp"

#include <cstdlib>
#include <cstring>
#include <new>

namespace engine {

PixelBuffer::PixelBuffer(std::size_t size, std::uint8_t value) {
    if (size == 0) {
        return;
    }
    // Must come from malloc, because the default release function of m_bytes is free.
    auto* bytes = static_cast<std::uint8_t*>(std::malloc(size));
    if (!bytes) {
        throw std::bad_alloc();
    }
    std::memset(bytes, value, size);
    m_bytes.reset(bytes);
    m_size = size;
}

PixelBuffer PixelBuffer::Adopt(std::uint8_t* bytes, std::size_t size, void (*release)(void*)) {
    PixelBuffer buffer;
    buffer.m_bytes = std::unique_ptr<std::uint8_t, void (*)(void*)>(bytes, release);
    // A null buffer counts as empty whatever size was passed.
    buffer.m_size = bytes ? size : 0;
    return buffer;
}

} // namespace engine
