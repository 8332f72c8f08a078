#pragma once
// Little-endian field access for the packed record. Readers check the bytes left and advance
// the cursor only on success; writers expect the caller to have checked the room.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace packed {
static_assert(std::endian::native == std::endian::little, "the packed form is little-endian");

template <class T> inline bool Read(const std::uint8_t*& cursor, std::size_t& left, T& out) {
    if (left < sizeof(T))
        return false;
    std::memcpy(&out, cursor, sizeof(T));
    cursor += sizeof(T);
    left -= sizeof(T);
    return true;
}

inline bool ReadFlag(const std::uint8_t*& cursor, std::size_t& left, bool& out) {
    std::uint8_t byte = 0;
    if (!Read(cursor, left, byte))
        return false;
    out = byte != 0;
    return true;
}

template <class T> inline void Write(std::uint8_t*& cursor, std::size_t& left, T value) {
    std::memcpy(cursor, &value, sizeof(T));
    cursor += sizeof(T);
    left -= sizeof(T);
}

inline void WriteFlag(std::uint8_t*& cursor, std::size_t& left, bool value) {
    Write<std::uint8_t>(cursor, left, value ? 1 : 0);
}
} // namespace packed
