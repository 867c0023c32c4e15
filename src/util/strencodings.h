#ifndef SOLVENAR_UTIL_STRENCODINGS_H
#define SOLVENAR_UTIL_STRENCODINGS_H

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// printf-style formatting into a new string.
std::string FormatString(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
std::string FormatStringV(const char* pszFormat, va_list args) __attribute__((format(printf, 1, 0)));

// Base units per coin.
static const int64_t COIN_UNITS = 100000000;

// Text form of an amount of base units: at least two decimals, trailing zeros beyond them dropped;
// '-' for negative amounts, '+' for positive ones when fPlus is set.
std::string FormatAmount(int64_t nAmount, bool fPlus = false);
// Parses an unsigned amount of at most 10 whole digits and 8 decimals, white space around it
// allowed. The amount is written only on success.
bool ParseAmount(const char* psz, int64_t& nRet);
bool ParseAmount(const std::string& str, int64_t& nRet);

// Value of a byte as a hex digit, -1 for any other byte.
signed char HexDigitValue(char c);

// Non-empty, even length, hex digits only.
bool IsHexString(const std::string& str);
// Reads pairs of hex digits, white space allowed between pairs; stops at the first unusable text.
std::vector<unsigned char> HexToBytes(const char* psz);
std::vector<unsigned char> HexToBytes(const std::string& str);

// Lower-case hex of a byte range; with fSpaces one space between bytes.
template <typename T> std::string BytesToHex(const T itbegin, const T itend, bool fSpaces = false)
{
    static const char hexdigits[] = "0123456789abcdef";
    std::string rv;
    rv.reserve((itend - itbegin) * 3);
    for (T it = itbegin; it < itend; ++it) {
        unsigned char val = (unsigned char)(*it);
        if (fSpaces && it != itbegin) rv.push_back(' ');
        rv.push_back(hexdigits[val >> 4]);
        rv.push_back(hexdigits[val & 15]);
    }
    return rv;
}

inline std::string BytesToHex(const std::vector<unsigned char>& vch, bool fSpaces = false)
{
    return BytesToHex(vch.begin(), vch.end(), fSpaces);
}

// Reads hex digits into a 32-bit value; a non-hex character makes the result -1.
int32_t HexTextToInt(const char* psz);

std::string BytesToBase64(const unsigned char* pch, size_t len);
std::string BytesToBase64(const std::string& str);
// Decodes up to the first character outside the alphabet; *pfInvalid tells whether the end was
// properly padded. The decoded bytes are returned in every case.
std::vector<unsigned char> Base64ToBytes(const char* psz, bool* pfInvalid = nullptr);
std::string Base64ToBytes(const std::string& str);

std::string BytesToBase32(const unsigned char* pch, size_t len);
std::string BytesToBase32(const std::string& str);
std::vector<unsigned char> Base32ToBytes(const char* psz, bool* pfInvalid = nullptr);
std::string Base32ToBytes(const std::string& str);

// Appends the pieces of str between separators (empty pieces included); an empty str appends none.
void SplitString(const std::string& str, char c, std::vector<std::string>& v);

// '*' matches any run of characters, '?' any one character; otherwise exact, case-sensitive.
bool MatchWildcard(const char* psz, const char* mask);
bool MatchWildcard(const std::string& str, const std::string& mask);

// strftime of the UTC time, at most 199 characters.
std::string FormatDateTime(const char* pszFormat, int64_t nTime);

#endif // SOLVENAR_UTIL_STRENCODINGS_H
