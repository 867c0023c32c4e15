#ifndef SOLVENAR_KEY_KEY_H
#define SOLVENAR_KEY_KEY_H

// Elliptic-curve keys on secp256k1: key material in and out, DER signatures, and compact
// signatures from which the signer's public key can be rebuilt.

#include "util/lockedmemory.h"
#include "util/uint256.h"

#include <openssl/ec.h>
#include <openssl/ecdsa.h>

#include <stdexcept>
#include <string>
#include <vector>

// Failures of the key library or of the caller (not of the input data).
class key_error : public std::runtime_error
{
public:
    explicit key_error(const std::string& str) : std::runtime_error(str) {}
};

// A serialized public key: 65 bytes (0x04, X, Y) or 33 bytes (0x02 or 0x03 by the parity of Y,
// then X). Two public keys are equal when their bytes are; the two forms of one point are two
// different keys with two different identifiers.
typedef std::vector<unsigned char> CPublicKey;

// Whether a public key has one of the two lengths of a serialized point (33 or 65 bytes).
inline bool IsValidPubKey(const CPublicKey& vchPubKey)
{
    return vchPubKey.size() == 33 || vchPubKey.size() == 65;
}

// Identifier of a key: the Hash160 of its serialized public key.
class CKeyID : public uint160
{
public:
    CKeyID() : uint160() {}
    CKeyID(const uint160& in) : uint160(in) {}
};

// The identifier of a serialized public key (Hash160 of its bytes, whatever their form).
CKeyID GetKeyID(const CPublicKey& vchPubKey);

// Whether 32 bytes name a private key of the curve: a number from 1 to the order minus 1.
bool IsValidSecret(const CKeySecret& vchSecret);

// Rebuilds the public key of the signer from an ECDSA signature (SEC 1, section 4.1.6) and stores
// it in eckey. recid picks one of the up to four candidates; with fCheck set the candidate point R
// must have the group order. Gives 1 when a key was stored, 0 when this signature and recovery id
// give none, -1 on a big-number failure, -2 on a curve-arithmetic failure.
int RecoverPubKeyFromSig(EC_KEY* eckey, const ECDSA_SIG* ecsig, const unsigned char* msg, int msglen,
                         int recid, int fCheck);

// Stores priv_key and its public point priv_key * G in eckey; 1 on success, 0 on failure.
int EC_KEY_regenerate_key(EC_KEY* eckey, const BIGNUM* priv_key);

// A key pair on secp256k1 (OpenSSL curve number 714), or a public key alone.
class CKey
{
public:
    CKey();
    CKey(const CKey& other);
    CKey& operator=(const CKey& other);
    ~CKey();

    // Back to an empty key on the curve: no key material, not compressed.
    void Clear();

    bool IsEmpty() const { return !fSet; }
    bool IsCompressed() const { return fCompressed; }

    // Generates a fresh key pair; compressed when fCompressed is set.
    void MakeNewKey(bool fCompressed);
    // Writes the public key in the 33-byte form from now on.
    void UseCompressedPubKey();

    // The DER private-key structure. SetPrivKey gives false, leaving the key as it was, for bytes
    // that do not parse as a private key on secp256k1.
    bool SetPrivKey(const CPrivKey& vchPrivKey);
    CPrivKey GetPrivKey() const;

    // The 32-byte secret (big-endian, left-padded with zeros). SetSecret replaces the key; it keeps
    // the key compressed when it was, or makes it so when fCompressed is set. It gives false, the
    // key as it was, for a secret that names no key (IsValidSecret); when it throws key_error (a
    // secret of another length than 32 bytes, a library failure) the key is as it was too.
    // GetSecret gives a stored scalar at or above the order reduced modulo the order (the same
    // key), so a scalar that is a multiple of the order comes out as 32 zero bytes.
    bool SetSecret(const CKeySecret& vchSecret, bool fCompressed = false);
    CKeySecret GetSecret(bool& fCompressed) const;

    // The serialized public key. SetPubKey gives false when the bytes are not a point on the curve.
    bool SetPubKey(const CPublicKey& vchPubKey);
    CPublicKey GetPubKey() const;

    // DER signatures of a 32-byte hash (the value's bytes in memory order).
    bool Sign(const uint256& hash, std::vector<unsigned char>& vchSig) const;
    bool Verify(const uint256& hash, const std::vector<unsigned char>& vchSig) const;

    // Compact 65-byte signatures: header 27 + recovery id (+ 4 for a compressed key), r, s.
    bool SignCompact(const uint256& hash, std::vector<unsigned char>& vchSig) const;
    // Replaces this key by the public key that signed hash, rebuilt from the compact signature.
    // False, with the key as it was, when the signature gives no key.
    bool RecoverCompact(const uint256& hash, const std::vector<unsigned char>& vchSig);
    // Whether this key made the compact signature of hash.
    bool VerifyCompact(const uint256& hash, const std::vector<unsigned char>& vchSig) const;

    // Whether the public key is the one the private key gives, in the same form; false for an empty
    // key and for a public key alone.
    bool IsValid() const;

private:
    EC_KEY* pkey;
    bool fSet;
    bool fCompressed;
};

#endif // SOLVENAR_KEY_KEY_H
