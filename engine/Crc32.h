// CRC-32 (the polynomial of zip and PNG, reflected, 0xEDB88320), eight bytes a step.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

// Continues crc over the bytes; start with 0.
uint32_t Crc32(const void* data, size_t size, uint32_t crc = 0);

}  // namespace engine
