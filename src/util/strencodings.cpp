#include "util/strencodings.h"

#include "util/classiclocale.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

signed char DecodeBase64Char(char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

signed char DecodeBase32Char(char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a';
    if (c >= '2' && c <= '7') return c - '2' + 26;
    return -1;
}

// Decodes the run of alphabet characters at p, BITS bits a character, appending each byte as soon
// as it is complete. Leaves p after the run and gives the number of characters decoded; nUnused
// gets the low bits of the last character that made no whole byte.
template <int BITS, typename Decode>
size_t DecodeRun(const char*& p, Decode decode, std::vector<unsigned char>& vchRet, uint32_t& nUnused)
{
    uint32_t nAcc = 0;
    int nBits = 0;
    size_t nCount = 0;
    signed char dec = 0;
    while ((dec = decode(*p)) != -1) {
        nAcc = ((nAcc << BITS) | (uint32_t)dec) & ((1u << (BITS + 8)) - 1);
        nBits += BITS;
        if (nBits >= 8) {
            nBits -= 8;
            vchRet.push_back((unsigned char)(nAcc >> nBits));
        }
        nCount++;
        p++;
    }
    nUnused = nAcc & ((1u << nBits) - 1);
    return nCount;
}

// Whether a decoded run ends properly: nPad is the padding its length asks for, -1 when no end
// is valid for that length. A run that needs no padding is valid whatever follows; otherwise the
// unused bits must be zero and exactly nPad padding characters must follow, then a character
// outside the alphabet.
template <typename Decode> bool IsValidEnd(const char* p, int nPad, uint32_t nUnused, Decode decode)
{
    if (nPad < 0) return false;
    if (nPad == 0) return true;
    if (nUnused != 0) return false;
    for (int i = 0; i < nPad; i++) {
        if (p[i] != '=') return false;
    }
    return decode(p[nPad]) == -1;
}

} // namespace

std::string FormatStringV(const char* pszFormat, va_list args)
{
    const CClassicLocaleScope classic; // a real keeps its decimal point in every locale
    char buffer[50000];
    va_list argsCopy;
    va_copy(argsCopy, args);
    int nRet = vsnprintf(buffer, sizeof(buffer), pszFormat, argsCopy);
    va_end(argsCopy);
    if (nRet < 0) return std::string();
    if ((size_t)nRet < sizeof(buffer)) return std::string(buffer, nRet);
    // vsnprintf told the length it needs; format again into a buffer of that size.
    std::string strRet((size_t)nRet + 1, '\0');
    va_copy(argsCopy, args);
    nRet = vsnprintf(&strRet[0], strRet.size(), pszFormat, argsCopy);
    va_end(argsCopy);
    if (nRet < 0) return std::string();
    strRet.resize(nRet);
    return strRet;
}

std::string FormatString(const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    std::string str = FormatStringV(pszFormat, args);
    va_end(args);
    return str;
}

std::string FormatAmount(int64_t nAmount, bool fPlus)
{
    // Unsigned arithmetic, so that the most negative amount has an absolute value too.
    uint64_t nAbs = nAmount < 0 ? -(uint64_t)nAmount : (uint64_t)nAmount;
    uint64_t nQuotient = nAbs / COIN_UNITS;
    uint64_t nRemainder = nAbs % COIN_UNITS;
    std::string str = FormatString("%" PRIu64 ".%08" PRIu64, nQuotient, nRemainder);

    // Drop trailing zeros, keeping at least two decimals.
    while (str.size() >= 3 && str.back() == '0' && IsDigit(str[str.size() - 3]))
        str.pop_back();

    if (nAmount < 0)
        str.insert(0, "-");
    else if (fPlus && nAmount > 0)
        str.insert(0, "+");
    return str;
}

bool ParseAmount(const char* psz, int64_t& nRet)
{
    std::string strWhole;
    int64_t nUnits = 0;
    const char* p = psz;
    while (IsSpace(*p))
        p++;
    for (; *p; p++) {
        if (*p == '.') {
            p++;
            int64_t nMult = COIN_UNITS / 10;
            while (IsDigit(*p) && nMult > 0) {
                nUnits += nMult * (*p++ - '0');
                nMult /= 10;
            }
            break;
        }
        if (IsSpace(*p)) break;
        if (!IsDigit(*p)) return false;
        strWhole.push_back(*p);
    }
    for (; *p; p++) {
        if (!IsSpace(*p)) return false;
    }
    if (strWhole.size() > 10) // guards the multiplication below against overflow
        return false;
    int64_t nWhole = 0;
    for (char c : strWhole)
        nWhole = nWhole * 10 + (c - '0');
    nRet = nWhole * COIN_UNITS + nUnits;
    return true;
}

bool ParseAmount(const std::string& str, int64_t& nRet)
{
    return ParseAmount(str.c_str(), nRet);
}

signed char HexDigitValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsHexString(const std::string& str)
{
    if (str.empty() || str.size() % 2 != 0) return false;
    for (char c : str) {
        if (HexDigitValue(c) < 0) return false;
    }
    return true;
}

std::vector<unsigned char> HexToBytes(const char* psz)
{
    std::vector<unsigned char> vch;
    while (true) {
        while (IsSpace(*psz))
            psz++;
        signed char c = HexDigitValue(*psz++);
        if (c == (signed char)-1) break;
        unsigned char n = (c << 4);
        c = HexDigitValue(*psz++);
        if (c == (signed char)-1) break;
        n |= c;
        vch.push_back(n);
    }
    return vch;
}

std::vector<unsigned char> HexToBytes(const std::string& str)
{
    return HexToBytes(str.c_str());
}

int32_t HexTextToInt(const char* psz)
{
    int32_t nValue = 0;
    for (; *psz; psz++) {
        uint32_t nDigit = (uint32_t)(int32_t)HexDigitValue(*psz);
        nValue = (int32_t)(((uint32_t)nValue << 4) | nDigit);
        if (nValue < 0) break;
    }
    return nValue;
}

std::string BytesToBase64(const unsigned char* pch, size_t len)
{
    static const char* pbase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string strRet;
    strRet.reserve((len + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= len; i += 3) {
        uint32_t n = (pch[i] << 16) | (pch[i + 1] << 8) | pch[i + 2];
        strRet += pbase64[(n >> 18) & 63];
        strRet += pbase64[(n >> 12) & 63];
        strRet += pbase64[(n >> 6) & 63];
        strRet += pbase64[n & 63];
    }
    if (len - i == 1) {
        uint32_t n = pch[i] << 16;
        strRet += pbase64[(n >> 18) & 63];
        strRet += pbase64[(n >> 12) & 63];
        strRet += "==";
    } else if (len - i == 2) {
        uint32_t n = (pch[i] << 16) | (pch[i + 1] << 8);
        strRet += pbase64[(n >> 18) & 63];
        strRet += pbase64[(n >> 12) & 63];
        strRet += pbase64[(n >> 6) & 63];
        strRet += '=';
    }
    return strRet;
}

std::string BytesToBase64(const std::string& str)
{
    return BytesToBase64((const unsigned char*)str.data(), str.size());
}

std::vector<unsigned char> Base64ToBytes(const char* p, bool* pfInvalid)
{
    // Padding that must follow a run, by its length modulo 4.
    static const int nPadding[4] = {0, -1, 2, 1};
    std::vector<unsigned char> vchRet;
    uint32_t nUnused = 0;
    size_t nCount = DecodeRun<6>(p, DecodeBase64Char, vchRet, nUnused);
    if (pfInvalid) *pfInvalid = !IsValidEnd(p, nPadding[nCount % 4], nUnused, DecodeBase64Char);
    return vchRet;
}

std::string Base64ToBytes(const std::string& str)
{
    std::vector<unsigned char> vch = Base64ToBytes(str.c_str());
    return std::string(vch.begin(), vch.end());
}

std::string BytesToBase32(const unsigned char* pch, size_t len)
{
    static const char* pbase32 = "abcdefghijklmnopqrstuvwxyz234567";
    static const int nPadding[5] = {0, 6, 4, 3, 1};
    std::string strRet;
    strRet.reserve((len + 4) / 5 * 8);
    uint64_t nAcc = 0;
    int nBits = 0;
    for (size_t i = 0; i < len; i++) {
        nAcc = (nAcc << 8) | pch[i];
        nBits += 8;
        while (nBits >= 5) {
            nBits -= 5;
            strRet += pbase32[(nAcc >> nBits) & 31];
        }
    }
    if (nBits > 0) strRet += pbase32[(nAcc << (5 - nBits)) & 31];
    strRet.append(nPadding[len % 5], '=');
    return strRet;
}

std::string BytesToBase32(const std::string& str)
{
    return BytesToBase32((const unsigned char*)str.data(), str.size());
}

std::vector<unsigned char> Base32ToBytes(const char* p, bool* pfInvalid)
{
    // Padding that must follow a run, by its length modulo 8.
    static const int nPadding[8] = {0, -1, 6, -1, 4, 3, -1, 1};
    std::vector<unsigned char> vchRet;
    uint32_t nUnused = 0;
    size_t nCount = DecodeRun<5>(p, DecodeBase32Char, vchRet, nUnused);
    if (pfInvalid) *pfInvalid = !IsValidEnd(p, nPadding[nCount % 8], nUnused, DecodeBase32Char);
    return vchRet;
}

std::string Base32ToBytes(const std::string& str)
{
    std::vector<unsigned char> vch = Base32ToBytes(str.c_str());
    return std::string(vch.begin(), vch.end());
}

void SplitString(const std::string& str, char c, std::vector<std::string>& v)
{
    if (str.empty()) return;
    std::string::size_type i = 0;
    std::string::size_type j = str.find(c);
    while (j != std::string::npos) {
        v.push_back(str.substr(i, j - i));
        i = j + 1;
        j = str.find(c, i);
    }
    v.push_back(str.substr(i));
}

bool MatchWildcard(const char* psz, const char* mask)
{
    // Backtracks only to the most recent '*': the same answers as trying every split of the text
    // at every '*', without the exponential cost of doing so for patterns with many stars.
    const char* pszStar = nullptr;
    const char* maskStar = nullptr;
    while (true) {
        if (*mask == '*') {
            maskStar = mask++;
            pszStar = psz;
            continue;
        }
        if (*mask == '\0' && *psz == '\0') return true;
        if (*psz != '\0' && *mask != '\0' && (*mask == '?' || *mask == *psz)) {
            mask++;
            psz++;
            continue;
        }
        if (!maskStar || *pszStar == '\0') return false;
        // Let the last '*' take one more character and try again.
        psz = ++pszStar;
        mask = maskStar + 1;
    }
}

bool MatchWildcard(const std::string& str, const std::string& mask)
{
    return MatchWildcard(str.c_str(), mask.c_str());
}

std::string FormatDateTime(const char* pszFormat, int64_t nTime)
{
    time_t t = (time_t)nTime;
    struct tm tmUtc;
    if (!gmtime_r(&t, &tmUtc)) return std::string();
    const CClassicLocaleScope classic; // %x and the names of days and months as in the C locale
    char buf[200];
    size_t n = strftime(buf, sizeof(buf), pszFormat, &tmUtc);
    return std::string(buf, n);
}
