// Fixed-width unsigned integers: uint256 for hashes and proof-of-work targets, uint160 for key and
// script identifiers.
//
// Layout: WIDTH 32-bit words, word 0 the least significant, each word little-endian in memory, so
// the raw bytes (begin() .. end()) run from the least significant byte to the most significant.
// The serialized form is those raw bytes as they are; the hex text is most significant byte first.
// Arithmetic beyond bit operations is done through CBigNum (crypto/bignum.h).
#ifndef SOLVENAR_UTIL_UINT256_H
#define SOLVENAR_UTIL_UINT256_H

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

static_assert(std::endian::native == std::endian::little,
              "the raw byte form of base_uint assumes a little-endian machine");

template <unsigned int BITS> class base_uint
{
protected:
    static constexpr int WIDTH = BITS / 32;
    uint32_t pn[WIDTH];

public:
    static constexpr unsigned int BYTES = BITS / 8;

    base_uint() { std::memset(pn, 0, sizeof(pn)); }

    base_uint(uint64_t b)
    {
        pn[0] = static_cast<uint32_t>(b);
        pn[1] = static_cast<uint32_t>(b >> 32);
        for (int i = 2; i < WIDTH; i++)
            pn[i] = 0;
    }

    // Zero test.
    bool IsNull() const
    {
        for (int i = 0; i < WIDTH; i++)
            if (pn[i] != 0) return false;
        return true;
    }

    void SetNull() { std::memset(pn, 0, sizeof(pn)); }

    bool operator!() const { return IsNull(); }

    // The low 64 bits (bytes 0 to 7 read little-endian).
    uint64_t GetLow64() const { return pn[0] | static_cast<uint64_t>(pn[1]) << 32; }

    base_uint operator~() const
    {
        base_uint ret;
        for (int i = 0; i < WIDTH; i++)
            ret.pn[i] = ~pn[i];
        return ret;
    }

    base_uint& operator^=(const base_uint& b)
    {
        for (int i = 0; i < WIDTH; i++)
            pn[i] ^= b.pn[i];
        return *this;
    }

    base_uint& operator&=(const base_uint& b)
    {
        for (int i = 0; i < WIDTH; i++)
            pn[i] &= b.pn[i];
        return *this;
    }

    base_uint& operator|=(const base_uint& b)
    {
        for (int i = 0; i < WIDTH; i++)
            pn[i] |= b.pn[i];
        return *this;
    }

    // Shifts as an unsigned number of BITS bits: bits shifted out are lost, zeros come in.
    base_uint& operator<<=(unsigned int shift)
    {
        base_uint a(*this);
        SetNull();
        int k = shift / 32;
        shift = shift % 32;
        for (int i = 0; i < WIDTH; i++) {
            if (i + k + 1 < WIDTH && shift != 0) pn[i + k + 1] |= (a.pn[i] >> (32 - shift));
            if (i + k < WIDTH) pn[i + k] |= (a.pn[i] << shift);
        }
        return *this;
    }

    base_uint& operator>>=(unsigned int shift)
    {
        base_uint a(*this);
        SetNull();
        int k = shift / 32;
        shift = shift % 32;
        for (int i = 0; i < WIDTH; i++) {
            if (i - k - 1 >= 0 && shift != 0) pn[i - k - 1] |= (a.pn[i] << (32 - shift));
            if (i - k >= 0) pn[i - k] |= (a.pn[i] >> shift);
        }
        return *this;
    }

    friend base_uint operator^(base_uint a, const base_uint& b) { return a ^= b; }
    friend base_uint operator&(base_uint a, const base_uint& b) { return a &= b; }
    friend base_uint operator|(base_uint a, const base_uint& b) { return a |= b; }
    friend base_uint operator<<(base_uint a, unsigned int shift) { return a <<= shift; }
    friend base_uint operator>>(base_uint a, unsigned int shift) { return a >>= shift; }

    // Unsigned comparison, decided at the most significant word that differs: -1, 0 or 1.
    int CompareTo(const base_uint& b) const
    {
        for (int i = WIDTH - 1; i >= 0; i--) {
            if (pn[i] < b.pn[i]) return -1;
            if (pn[i] > b.pn[i]) return 1;
        }
        return 0;
    }

    friend bool operator==(const base_uint& a, const base_uint& b)
    {
        return std::memcmp(a.pn, b.pn, sizeof(a.pn)) == 0;
    }
    friend bool operator!=(const base_uint& a, const base_uint& b) { return !(a == b); }
    friend bool operator<(const base_uint& a, const base_uint& b) { return a.CompareTo(b) < 0; }
    friend bool operator<=(const base_uint& a, const base_uint& b) { return a.CompareTo(b) <= 0; }
    friend bool operator>(const base_uint& a, const base_uint& b) { return a.CompareTo(b) > 0; }
    friend bool operator>=(const base_uint& a, const base_uint& b) { return a.CompareTo(b) >= 0; }
    friend bool operator==(const base_uint& a, uint64_t b) { return a == base_uint(b); }
    friend bool operator!=(const base_uint& a, uint64_t b) { return !(a == base_uint(b)); }

    // Hex text, most significant byte first, two lowercase digits a byte, leading zeros kept.
    std::string ToHex() const
    {
        static const char digits[] = "0123456789abcdef";
        const unsigned char* p = begin();
        std::string str(BYTES * 2, '0');
        for (unsigned int i = 0; i < BYTES; i++) {
            unsigned char c = p[BYTES - 1 - i];
            str[2 * i] = digits[c >> 4];
            str[2 * i + 1] = digits[c & 15];
        }
        return str;
    }

    // The first n hex digits (the most significant ones), as log lines show hashes.
    std::string ToHexPrefix(size_t n) const { return ToHex().substr(0, n); }

    // Sets the value from hex text: leading white space and a "0x"/"0X" prefix are skipped, the
    // longest following run of hex digits is read (anything after it is ignored), and only its last
    // BYTES * 2 digits count. Text without hex digits gives zero.
    void SetFromHex(const char* psz)
    {
        SetNull();
        while (*psz == ' ' || *psz == '\t' || *psz == '\n' || *psz == '\v' || *psz == '\f' || *psz == '\r')
            psz++;
        if (psz[0] == '0' && (psz[1] == 'x' || psz[1] == 'X')) psz += 2;
        size_t nDigits = 0;
        while (HexDigitValue(psz[nDigits]) >= 0)
            nDigits++;
        // From the last digit backwards: each byte takes a low and then a high nibble.
        unsigned char* p1 = begin();
        for (size_t i = nDigits; i > 0 && p1 < end(); p1++) {
            *p1 = static_cast<unsigned char>(HexDigitValue(psz[--i]));
            if (i > 0) *p1 |= static_cast<unsigned char>(HexDigitValue(psz[--i]) << 4);
        }
    }

    void SetFromHex(const std::string& str) { SetFromHex(str.c_str()); }

    unsigned char* begin() { return reinterpret_cast<unsigned char*>(pn); }
    unsigned char* end() { return reinterpret_cast<unsigned char*>(pn) + BYTES; }
    const unsigned char* begin() const { return reinterpret_cast<const unsigned char*>(pn); }
    const unsigned char* end() const { return reinterpret_cast<const unsigned char*>(pn) + BYTES; }
    static constexpr unsigned int size() { return BYTES; }

    // Raw bytes on any stream that offers write(const char*, n) / read(char*, n).
    unsigned int GetSerializeSize(int /*nType*/, int /*nVersion*/) const { return BYTES; }
    template <typename Stream> void Serialize(Stream& s, int /*nType*/, int /*nVersion*/) const
    {
        s.write(reinterpret_cast<const char*>(pn), BYTES);
    }
    template <typename Stream> void Unserialize(Stream& s, int /*nType*/, int /*nVersion*/)
    {
        s.read(reinterpret_cast<char*>(pn), BYTES);
    }

private:
    static int HexDigitValue(char c)
    {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }
};

class uint160 : public base_uint<160>
{
public:
    uint160() = default;
    uint160(const base_uint<160>& b) : base_uint<160>(b) {}
    uint160(uint64_t b) : base_uint<160>(b) {}
};

class uint256 : public base_uint<256>
{
public:
    uint256() = default;
    uint256(const base_uint<256>& b) : base_uint<256>(b) {}
    uint256(uint64_t b) : base_uint<256>(b) {}
};

#endif // SOLVENAR_UTIL_UINT256_H
