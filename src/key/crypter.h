#ifndef SOLVENAR_KEY_CRYPTER_H
#define SOLVENAR_KEY_CRYPTER_H

// Wallet encryption: AES-256-CBC with PKCS#7 padding, keys derived from passphrases with
// EVP_BytesToKey over SHA-512, the master-key record, and the encryption of key secrets under the
// master key with an IV taken from the key's public key.

#include "serialize/serialize.h"
#include "util/lockedmemory.h"
#include "util/uint256.h"

#include <cstdint>
#include <vector>

inline constexpr unsigned int WALLET_CRYPTO_KEY_SIZE = 32;
inline constexpr unsigned int WALLET_CRYPTO_SALT_SIZE = 8;
inline constexpr unsigned int WALLET_CRYPTO_BLOCK_SIZE = 16;

// The master-key record of the wallet file: the master key encrypted under a key derived from the
// passphrase, with the parameters of the derivation.
class CMasterKey
{
public:
    std::vector<unsigned char> vchCryptedKey;
    std::vector<unsigned char> vchSalt;
    // 0 = EVP_BytesToKey with SHA-512, the only method
    uint32_t nDerivationMethod;
    uint32_t nDeriveIterations;
    // reserved for other methods; always empty
    std::vector<unsigned char> vchOtherDerivationParameters;

    CMasterKey() : nDerivationMethod(0), nDeriveIterations(25000) {}

    // clang-format off
    IMPLEMENT_SERIALIZE(
        READWRITE(vchCryptedKey);
        READWRITE(vchSalt);
        READWRITE(nDerivationMethod);
        READWRITE(nDeriveIterations);
        READWRITE(vchOtherDerivationParameters);
    )
    // clang-format on
};

// An AES-256-CBC key and IV. Lives on the stack of the operation that uses it; its key and IV
// arrays are page-locked once a key is loaded, and wiped and unlocked when it goes.
class CKeyCrypter
{
public:
    CKeyCrypter();
    ~CKeyCrypter();

    CKeyCrypter(const CKeyCrypter&) = delete;
    CKeyCrypter& operator=(const CKeyCrypter&) = delete;

    // Derives key and IV from the passphrase. False for an iteration count of 0, a salt of
    // another length than 8 bytes, or an unknown method; the crypter then holds no key.
    bool SetKeyFromPassphrase(const LockedString& strKeyData, const std::vector<unsigned char>& vchSalt,
                              unsigned int nRounds, unsigned int nDerivationMethod);
    // Loads a 32-byte key and a 32-byte IV (of which the cipher uses the first 16 bytes).
    bool SetKey(const CSecureBytes& vchNewKey, const std::vector<unsigned char>& vchNewIV);

    bool Encrypt(const CSecureBytes& vchPlaintext, std::vector<unsigned char>& vchCiphertext) const;
    bool Decrypt(const std::vector<unsigned char>& vchCiphertext, CSecureBytes& vchPlaintext) const;

private:
    unsigned char chKey[WALLET_CRYPTO_KEY_SIZE];
    unsigned char chIV[WALLET_CRYPTO_KEY_SIZE];
    bool fKeySet;
    bool fPagesLocked;

    void LockArrays();
    void CleanKey();
};

// Encrypts a key secret under the master key material; the IV is the first 16 bytes of ivSource
// (the DoubleSha256 of the key's public key) in memory order.
bool EncryptKeySecret(const CSecureBytes& vMasterKey, const CKeySecret& vchSecret, const uint256& ivSource,
                      std::vector<unsigned char>& vchCiphertext);
bool DecryptKeySecret(const CSecureBytes& vMasterKey, const std::vector<unsigned char>& vchCiphertext,
                      const uint256& ivSource, CKeySecret& vchSecret);

#endif // SOLVENAR_KEY_CRYPTER_H
