#ifndef SOLVENAR_UTIL_ENDIAN_H
#define SOLVENAR_UTIL_ENDIAN_H

// Fixed-width integers read from and written to byte buffers in a given byte order, whatever the
// host's.

#include <cstdint>

inline uint32_t ReadLittleEndian32(const unsigned char* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline void WriteLittleEndian32(unsigned char* p, uint32_t x)
{
    p[0] = static_cast<unsigned char>(x);
    p[1] = static_cast<unsigned char>(x >> 8);
    p[2] = static_cast<unsigned char>(x >> 16);
    p[3] = static_cast<unsigned char>(x >> 24);
}

inline void WriteBigEndian32(unsigned char* p, uint32_t x)
{
    p[0] = static_cast<unsigned char>(x >> 24);
    p[1] = static_cast<unsigned char>(x >> 16);
    p[2] = static_cast<unsigned char>(x >> 8);
    p[3] = static_cast<unsigned char>(x);
}

#endif // SOLVENAR_UTIL_ENDIAN_H
