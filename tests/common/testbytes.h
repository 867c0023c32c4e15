// Hex helpers for tests of byte forms: hex of byte ranges and of the unread bytes of a stream,
// bytes and streams from hex text, and the text of a stream failure.
#ifndef SOLVENAR_TESTS_COMMON_TESTBYTES_H
#define SOLVENAR_TESTS_COMMON_TESTBYTES_H

#include "serialize/streams.h"

#include <cstddef>
#include <ios>
#include <string>
#include <vector>

// Lowercase hex of the bytes [first, last) in their order.
template <typename It> std::string HexOf(It first, It last)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (It it = first; it != last; ++it) {
        unsigned char b = static_cast<unsigned char>(*it);
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

inline std::string HexOf(const unsigned char* p, size_t n)
{
    return HexOf(p, p + n);
}

inline std::string HexOf(const std::vector<unsigned char>& v)
{
    return HexOf(v.begin(), v.end());
}

// Lowercase hex of the unread bytes of a stream.
inline std::string StreamHex(const CDataStream& ss)
{
    return HexOf(ss.begin(), ss.end());
}

// Bytes from hex text (spaces allowed between bytes).
inline std::vector<unsigned char> HexBytes(const std::string& hex)
{
    std::vector<unsigned char> v;
    std::string digits;
    for (char c : hex)
        if (c != ' ') digits += c;
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        v.push_back(static_cast<unsigned char>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return v;
}

inline CDataStream StreamOf(const std::string& hex, int nType = SERIAL_NETWORK,
                            int nVersion = PROTOCOL_VERSION_NUMBER)
{
    return CDataStream(HexBytes(hex), nType, nVersion);
}

// The text of the std::ios_base::failure that f throws, or "<no failure>".
template <typename F> std::string FailureText(F f)
{
    try {
        f();
    } catch (const std::ios_base::failure& e) {
        return e.what();
    }
    return "<no failure>";
}

#endif // SOLVENAR_TESTS_COMMON_TESTBYTES_H
