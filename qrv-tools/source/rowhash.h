// Row hash of the tools library: the 32-bit hash that the engine's hash maps
// compute over key bytes (CityHash32 of CityHash 1.1, constants unchanged).
#pragma once

#include <cstddef>
#include <cstdint>

namespace Quarn
{
    uint32_t quarn_cityhash32(const void* in_bytes, size_t in_length);
}
