/*
 * Converts between bytes and base-58 text in layers. The lowest turns a byte string into digits
 * and back, the next adds or verifies a four-byte checksum, and CBase58Payload splits the result
 * into a version byte and data. Addresses and secret keys build on that by choosing the version
 * when encoding and testing it, with the data's length, in IsValid. Parsing a text does not test
 * its version or network, so IsValid must be asked before the content is used. The payload may be
 * a private key, which is why working buffers are wiped.
 */
#include "script/base58.h"

#include "crypto/hash.h"
#include "util/check.h"
#include "util/network.h"

#include <algorithm>
#include <cstring>

const char* const BASE58_ALPHABET = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";

namespace {
// White space as the C locale knows it; bytes 0x80-0xff never are.
bool IsBase58Space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int Base58DigitValue(char c)
{
    // strchr also finds the terminating zero, which would otherwise come back as digit 58.
    if (c == '\0') return -1;
    const char* p = std::strchr(BASE58_ALPHABET, c);
    return p == nullptr ? -1 : (int)(p - BASE58_ALPHABET);
}

// First 4 bytes of the double SHA-256 of the bytes, in the order the hash gives them.
void AppendChecksum(std::vector<unsigned char>& vch)
{
    // The hash is taken before the insert, so it covers only the bytes without their checksum.
    uint256 hash = DoubleSha256(vch.begin(), vch.end());
    vch.insert(vch.end(), hash.begin(), hash.begin() + 4);
}
} // namespace

std::string EncodeBase58(const unsigned char* pbegin, const unsigned char* pend)
{
    size_t nSize = pend - pbegin;
    // Leading zero bytes do not change the number's value and would be lost, so they are counted
    // here and written as one '1' each: the bytes 0, 0, 1 become "112".
    size_t nZeros = 0;
    while (pbegin + nZeros != pend && pbegin[nZeros] == 0)
        nZeros++;

    // Base-58 digits of the number, least significant first. The number's value is the bytes read
    // big-endian; each step multiplies the digits by 256 and adds the next byte.
    LockedByteVector digits;
    // A byte needs about 1.37 base-58 digits, so 1.38 per byte plus one is enough and the buffer
    // never grows.
    digits.reserve(nSize * 138 / 100 + 1);
    // For the bytes 1, 0 the first step leaves the digit 1. The second computes 1 x 256 + 0 = 256,
    // keeps 24 and carries 4, so the digits are 24, 4 and the text, read from the top, is "5R".
    for (const unsigned char* p = pbegin + nZeros; p != pend; ++p) {
        unsigned int carry = *p;
        for (unsigned char& digit : digits) {
            carry += (unsigned int)digit << 8;
            digit = (unsigned char)(carry % 58);
            carry /= 58;
        }
        while (carry > 0) {
            digits.push_back((unsigned char)(carry % 58));
            carry /= 58;
        }
    }

    std::string str;
    str.reserve(nZeros + digits.size());
    str.assign(nZeros, '1');
    for (auto it = digits.rbegin(); it != digits.rend(); ++it)
        str += BASE58_ALPHABET[*it];
    return str;
}

std::string EncodeBase58(const std::vector<unsigned char>& vch)
{
    return EncodeBase58(vch.data(), vch.data() + vch.size());
}

bool DecodeBase58(const char* psz, std::vector<unsigned char>& vchRet, size_t nMaxDigits)
{
    vchRet.clear();
    while (IsBase58Space(*psz))
        psz++;

    // Kept because the loop below advances psz, while the leading ones are counted from the start
    // afterwards.
    const char* pszStart = psz;
    // The length first, with no more than one character past the bound read.
    size_t nLength = 0;
    while (psz[nLength] != '\0' && !IsBase58Space(psz[nLength])) {
        // Refuses an overlong text before the conversion, whose work grows with the square of the
        // length. Exactly nMaxDigits characters still pass.
        if (nLength == nMaxDigits) return false;
        nLength++;
    }
    // The number's bytes, least significant first.
    LockedByteVector bytes;
    bytes.reserve(nLength);
    for (; *psz != '\0'; psz++) {
        int nDigit = Base58DigitValue(*psz);
        // The first character that is no digit must start trailing white space that runs to the
        // end: "12 " is accepted, "12 3" is not. vchRet is still empty on this refusal.
        if (nDigit < 0) {
            while (IsBase58Space(*psz))
                psz++;
            if (*psz != '\0') return false;
            break;
        }
        // The reverse of encoding: "5R" gives 4, then 4 x 58 + 24 = 256, stored as 0 with a carry
        // of 1, which is the bytes 1, 0. A leading '1' has value 0 and adds no byte, so those are
        // restored separately below.
        unsigned int carry = (unsigned int)nDigit;
        for (unsigned char& byte : bytes) {
            carry += (unsigned int)byte * 58;
            byte = (unsigned char)(carry & 0xff);
            carry >>= 8;
        }
        while (carry > 0) {
            bytes.push_back((unsigned char)(carry & 0xff));
            carry >>= 8;
        }
    }

    size_t nOnes = 0;
    while (pszStart[nOnes] == '1')
        nOnes++;

    // Reserved in full up front, so that no copy of the bytes is left behind by growth.
    vchRet.reserve(nOnes + bytes.size());
    vchRet.assign(nOnes, 0);
    vchRet.insert(vchRet.end(), bytes.rbegin(), bytes.rend());
    return true;
}

bool DecodeBase58(const std::string& str, std::vector<unsigned char>& vchRet, size_t nMaxDigits)
{
    // The C string version would stop at an embedded zero and accept the text before it, so such a
    // string is refused whole.
    if (str.find('\0') != std::string::npos) {
        vchRet.clear();
        return false;
    }
    return DecodeBase58(str.c_str(), vchRet, nMaxDigits);
}

std::string EncodeBase58Check(const std::vector<unsigned char>& vchIn)
{
    std::vector<unsigned char> vch;
    vch.reserve(vchIn.size() + 4);
    // Assigning after the reserve keeps the room for four more bytes, so adding the checksum does
    // not move the data and leave an unwiped copy behind.
    vch = vchIn;
    AppendChecksum(vch);
    std::string str = EncodeBase58(vch);
    WipeMemory(vch.data(), vch.size());
    return str;
}

bool DecodeBase58Check(const char* psz, std::vector<unsigned char>& vchRet)
{
    // Fewer than four bytes cannot hold a checksum, and the subtraction below would run before the
    // start. Exactly four are a valid encoding of nothing.
    if (!DecodeBase58(psz, vchRet, MAX_BASE58_PAYLOAD_DIGITS) || vchRet.size() < 4) {
        WipeMemory(vchRet.data(), vchRet.size());
        vchRet.clear();
        return false;
    }
    uint256 hash = DoubleSha256(vchRet.begin(), vchRet.end() - 4);
    if (std::memcmp(hash.begin(), &vchRet[vchRet.size() - 4], 4) != 0) {
        WipeMemory(vchRet.data(), vchRet.size());
        vchRet.clear();
        return false;
    }
    vchRet.resize(vchRet.size() - 4);
    return true;
}

bool DecodeBase58Check(const std::string& str, std::vector<unsigned char>& vchRet)
{
    if (str.find('\0') != std::string::npos) {
        vchRet.clear();
        return false;
    }
    return DecodeBase58Check(str.c_str(), vchRet);
}

void CBase58Payload::SetData(unsigned char nVersionIn, const unsigned char* pbegin, const unsigned char* pend)
{
    nVersion = nVersionIn;
    vchData.assign(pbegin, pend);
}

void CBase58Payload::SetData(unsigned char nVersionIn, const std::vector<unsigned char>& vchDataIn)
{
    SetData(nVersionIn, vchDataIn.data(), vchDataIn.data() + vchDataIn.size());
}

bool CBase58Payload::SetString(const char* psz)
{
    std::vector<unsigned char> vchTemp;
    // A correct checksum over nothing still fails here, because there is no version byte to take.
    bool fOk = DecodeBase58Check(psz, vchTemp) && !vchTemp.empty();
    if (!fOk) {
        // A failed parse leaves no data from an earlier value, and with empty data IsValid is
        // false for addresses and secrets alike.
        vchData.clear();
        nVersion = 0;
    } else {
        nVersion = vchTemp[0];
        vchData.assign(vchTemp.begin() + 1, vchTemp.end());
    }
    // The capacity is wiped rather than the size, since removing the checksum shortened the vector
    // without clearing those bytes.
    WipeMemory(vchTemp.data(), vchTemp.capacity());
    return fOk;
}

bool CBase58Payload::SetString(const std::string& str)
{
    if (str.find('\0') != std::string::npos) {
        vchData.clear();
        nVersion = 0;
        return false;
    }
    return SetString(str.c_str());
}

std::string CBase58Payload::ToString() const
{
    std::vector<unsigned char> vch;
    vch.reserve(1 + vchData.size());
    vch.push_back(nVersion);
    vch.insert(vch.end(), vchData.begin(), vchData.end());
    std::string str = EncodeBase58Check(vch);
    WipeMemory(vch.data(), vch.size());
    return str;
}

bool CBase58Address::SetDestination(const CDestination& dest)
{
    if (const CKeyID* pKeyID = std::get_if<CKeyID>(&dest)) {
        SetData(fTestNetwork ? PUBKEY_ADDRESS_TEST : PUBKEY_ADDRESS, pKeyID->begin(), pKeyID->end());
        return true;
    }
    if (const CScriptID* pScriptID = std::get_if<CScriptID>(&dest)) {
        SetData(fTestNetwork ? SCRIPT_ADDRESS_TEST : SCRIPT_ADDRESS, pScriptID->begin(), pScriptID->end());
        return true;
    }
    // A destination that is neither a key nor a script hash has no address form; the object keeps
    // its previous content.
    return false;
}

bool CBase58Address::IsValid() const
{
    bool fExpectTestNet;
    switch (nVersion) {
    case PUBKEY_ADDRESS:
    case SCRIPT_ADDRESS:
        fExpectTestNet = false;
        break;
    case PUBKEY_ADDRESS_TEST:
    case SCRIPT_ADDRESS_TEST:
        fExpectTestNet = true;
        break;
    default:
        return false;
    }
    // An address of the other network parses without error and is refused only here, as is one
    // whose data is not exactly 20 bytes.
    return fExpectTestNet == fTestNetwork && vchData.size() == uint160::size();
}

CDestination CBase58Address::GetDestination() const
{
    // Validity guarantees that the copy below has all its bytes and that a version which is not a
    // key address is a script address.
    if (!IsValid()) return CNoDestination();
    uint160 id;
    std::memcpy(id.begin(), vchData.data(), id.size());
    if (nVersion == PUBKEY_ADDRESS || nVersion == PUBKEY_ADDRESS_TEST) return CKeyID(id);
    return CScriptID(id);
}

void CBase58Secret::SetSecret(const CKeySecret& vchSecret, bool fCompressed)
{
    ALWAYS_ASSERT(vchSecret.size() == 32);
    SetData(fTestNetwork ? SECRET_KEY_TEST : SECRET_KEY, vchSecret.data(),
            vchSecret.data() + vchSecret.size());
    // A 33rd byte of 1 marks a key whose public key is compressed; without it the data is the bare
    // 32 bytes.
    if (fCompressed) vchData.push_back(1);
}

bool CBase58Secret::IsValid() const
{
    bool fExpectTestNet;
    switch (nVersion) {
    case SECRET_KEY:
        fExpectTestNet = false;
        break;
    case SECRET_KEY_TEST:
        fExpectTestNet = true;
        break;
    default:
        return false;
    }
    bool fSizeOk = vchData.size() == 32 || (vchData.size() == 33 && vchData[32] == 1);
    return fExpectTestNet == fTestNetwork && fSizeOk;
}

CKeySecret CBase58Secret::GetSecret(bool& fCompressedRet) const
{
    // The minimum keeps the range inside short data, so an invalid object yields fewer than 32
    // bytes. The compression flag is judged by length alone, so call IsValid first.
    CKeySecret vchSecret(vchData.begin(), vchData.begin() + std::min<size_t>(32, vchData.size()));
    fCompressedRet = vchData.size() == 33;
    return vchSecret;
}
