#ifndef SOLVENAR_SCRIPT_BASE58_H
#define SOLVENAR_SCRIPT_BASE58_H

// Base58 text (digits and letters without 0, O, I and l), its checked form with a 4-byte
// checksum, and the two payloads users see in it: addresses and exported private keys.

#include "key/key.h"
#include "script/standard.h"
#include "util/lockedmemory.h"

#include <string>
#include <vector>

extern const char* const BASE58_ALPHABET;

// The bytes as one big-endian number in base 58, most significant digit first, with one '1' in
// front for each leading zero byte. No bytes give the empty text.
std::string EncodeBase58(const unsigned char* pbegin, const unsigned char* pend);
std::string EncodeBase58(const std::vector<unsigned char>& vch);

// The most Base58 digits a checked payload of this code can have: a version byte, a 33-byte secret
// and the 4-byte checksum are 38 bytes, which never take more than 52 digits. Reading costs the
// square of the digits, so longer texts are refused by their length before any digit is read.
constexpr size_t MAX_BASE58_PAYLOAD_DIGITS = 52;

// Reads Base58 text up to its terminating NUL. White space may surround the text but not divide
// it; any other character outside the alphabet refuses, and so does a run of more than nMaxDigits
// digits (counted before anything is decoded). vchRet is cleared first. The string forms refuse a
// text that holds a NUL: what follows it is part of the text, not an end.
bool DecodeBase58(const char* psz, std::vector<unsigned char>& vchRet, size_t nMaxDigits);
bool DecodeBase58(const std::string& str, std::vector<unsigned char>& vchRet, size_t nMaxDigits);

// The bytes followed by the first 4 bytes of their double SHA-256, as Base58 text.
std::string EncodeBase58Check(const std::vector<unsigned char>& vchIn);
// Decodes and checks the checksum; on any failure vchRet is empty and the result false. A text of
// more than MAX_BASE58_PAYLOAD_DIGITS digits fails.
bool DecodeBase58Check(const char* psz, std::vector<unsigned char>& vchRet);
bool DecodeBase58Check(const std::string& str, std::vector<unsigned char>& vchRet);

// A version byte and data, written as checked Base58 text of the two together. The data is wiped
// before its memory is released (it may hold a private key).
class CBase58Payload
{
public:
    CBase58Payload() : nVersion(0) {}
    virtual ~CBase58Payload() = default;

    void SetData(unsigned char nVersionIn, const unsigned char* pbegin, const unsigned char* pend);
    void SetData(unsigned char nVersionIn, const std::vector<unsigned char>& vchDataIn);

    // False (and the payload empty: version 0, no data) for text that does not decode, fails its
    // checksum or holds no version byte.
    bool SetString(const char* psz);
    bool SetString(const std::string& str);

    std::string ToString() const;

    unsigned char GetVersion() const { return nVersion; }
    const LockedByteVector& GetData() const { return vchData; }

protected:
    unsigned char nVersion;
    LockedByteVector vchData;
};

// A payment address: version byte and the 20 bytes of a key or script id.
//   key id:    31 on the main network, 113 on the test network
//   script id: 22 on the main network, 196 on the test network
// The network is fTestNetwork (util/network.h).
class CBase58Address : public CBase58Payload
{
public:
    enum {
        PUBKEY_ADDRESS = 31,
        SCRIPT_ADDRESS = 22,
        PUBKEY_ADDRESS_TEST = 113,
        SCRIPT_ADDRESS_TEST = 196,
    };

    CBase58Address() {}
    CBase58Address(const CDestination& dest) { SetDestination(dest); }
    // The text is taken as SetString takes it; an unusable text gives an empty address.
    explicit CBase58Address(const std::string& str) { SetString(str); }
    explicit CBase58Address(const char* psz) { SetString(psz); }

    // False, payload unchanged, for CNoDestination.
    bool SetDestination(const CDestination& dest);
    // A known version of the current network and exactly 20 data bytes.
    bool IsValid() const;
    // CNoDestination when not valid.
    CDestination GetDestination() const;
};

// An exported private key: version 159 (main network) or 241 (test network), then the 32-byte
// secret and, for a key with a compressed public key, one byte 0x01.
class CBase58Secret : public CBase58Payload
{
public:
    enum {
        SECRET_KEY = 159,
        SECRET_KEY_TEST = 241,
    };

    CBase58Secret() {}
    CBase58Secret(const CKeySecret& vchSecret, bool fCompressed) { SetSecret(vchSecret, fCompressed); }

    // The secret must be 32 bytes; the program stops otherwise, in every build.
    void SetSecret(const CKeySecret& vchSecret, bool fCompressed);
    // A known version of the current network and 32 data bytes, or 33 ending in 0x01.
    bool IsValid() const;
    // The first 32 data bytes; fCompressedRet when the data is 33 bytes.
    CKeySecret GetSecret(bool& fCompressedRet) const;
};

#endif // SOLVENAR_SCRIPT_BASE58_H
