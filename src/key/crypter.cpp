/*
 * Encrypts and decrypts wallet secrets through OpenSSL's EVP interface. A CKeyCrypter first gets
 * its key and IV, either derived from a passphrase or copied from the caller, and both ways set
 * fKeySet, without which Encrypt and Decrypt refuse to run. The two free functions at the end
 * build a short-lived crypter for one key secret, so the loaded key is wiped when they return.
 */
#include "key/crypter.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstring>
#include <memory>

namespace {
struct CipherCtxDeleter
{
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
// Frees the context on each return path, along with the key schedule it holds.
typedef std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter> CipherCtxPtr;
} // namespace

CKeyCrypter::CKeyCrypter() : fKeySet(false), fPagesLocked(false)
{
    std::memset(chKey, 0, sizeof(chKey));
    std::memset(chIV, 0, sizeof(chIV));
}

CKeyCrypter::~CKeyCrypter()
{
    // Wipe before unlocking: once unlocked, the pages could be swapped to disk with the key still
    // in them.
    CleanKey();
    if (fPagesLocked) {
        UnlockMemoryPages(chKey, sizeof(chKey));
        UnlockMemoryPages(chIV, sizeof(chIV));
    }
}

void CKeyCrypter::LockArrays()
{
    // Locked once; the page counts keep the stack pages locked for any neighbour that needs them.
    if (fPagesLocked) return;
    LockMemoryPages(chKey, sizeof(chKey));
    LockMemoryPages(chIV, sizeof(chIV));
    fPagesLocked = true;
}

void CKeyCrypter::CleanKey()
{
    // OPENSSL_cleanse rather than memset, which the compiler may drop when the arrays are not read
    // again.
    OPENSSL_cleanse(chKey, sizeof(chKey));
    OPENSSL_cleanse(chIV, sizeof(chIV));
    fKeySet = false;
}

bool CKeyCrypter::SetKeyFromPassphrase(const LockedString& strKeyData,
                                       const std::vector<unsigned char>& vchSalt, unsigned int nRounds,
                                       unsigned int nDerivationMethod)
{
    // EVP_BytesToKey takes no salt length and reads exactly 8 bytes, so a shorter salt would be
    // read past its end.
    if (nRounds < 1 || vchSalt.size() != WALLET_CRYPTO_SALT_SIZE) return false;

    // Locked before the derivation writes to the arrays, so the key never sits in a swappable
    // page.
    LockArrays();
    int i = 0;
    if (nDerivationMethod == 0)
        i = EVP_BytesToKey(EVP_aes_256_cbc(), EVP_sha512(), vchSalt.data(),
                           reinterpret_cast<const unsigned char*>(strKeyData.data()),
                           static_cast<int>(strKeyData.size()), static_cast<int>(nRounds), chKey, chIV);
    // An unknown method leaves i at 0 and so ends here too, as a failed derivation does.
    if (i != static_cast<int>(WALLET_CRYPTO_KEY_SIZE)) {
        CleanKey();
        return false;
    }
    fKeySet = true;
    return true;
}

bool CKeyCrypter::SetKey(const CSecureBytes& vchNewKey, const std::vector<unsigned char>& vchNewIV)
{
    // Both sizes must match the arrays, since the copies below read 32 bytes from each vector.
    if (vchNewKey.size() != WALLET_CRYPTO_KEY_SIZE || vchNewIV.size() != WALLET_CRYPTO_KEY_SIZE) return false;
    LockArrays();
    std::memcpy(chKey, vchNewKey.data(), sizeof(chKey));
    std::memcpy(chIV, vchNewIV.data(), sizeof(chIV));
    fKeySet = true;
    return true;
}

bool CKeyCrypter::Encrypt(const CSecureBytes& vchPlaintext, std::vector<unsigned char>& vchCiphertext) const
{
    if (!fKeySet) return false;

    // Padding adds one to sixteen bytes: n + 16 is always enough.
    const int nLen = static_cast<int>(vchPlaintext.size());
    vchCiphertext.assign(vchPlaintext.size() + WALLET_CRYPTO_BLOCK_SIZE, 0);
    int nCLen = 0;
    int nFLen = 0;

    CipherCtxPtr ctx(EVP_CIPHER_CTX_new());
    bool fOk = ctx != nullptr &&
               EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, chKey, chIV) == 1 &&
               EVP_EncryptUpdate(ctx.get(), vchCiphertext.data(), &nCLen, vchPlaintext.data(), nLen) == 1 &&
               EVP_EncryptFinal_ex(ctx.get(), vchCiphertext.data() + nCLen, &nFLen) == 1;
    if (!fOk) return false;
    // Cut to the bytes written: 20 bytes of plaintext get a 36-byte buffer, but 16 + 16 = 32 are
    // used; a 32-byte secret gives 32 + 16 = 48.
    vchCiphertext.resize(nCLen + nFLen);
    return true;
}

bool CKeyCrypter::Decrypt(const std::vector<unsigned char>& vchCiphertext, CSecureBytes& vchPlaintext) const
{
    if (!fKeySet) return false;

    // The plaintext is never longer than the ciphertext: one update holds back the last block,
    // which the final step strips of its padding.
    const int nLen = static_cast<int>(vchCiphertext.size());
    vchPlaintext = CSecureBytes(vchCiphertext.size(), 0);
    int nPLen = 0;
    int nFLen = 0;

    CipherCtxPtr ctx(EVP_CIPHER_CTX_new());
    bool fOk = ctx != nullptr &&
               EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, chKey, chIV) == 1 &&
               EVP_DecryptUpdate(ctx.get(), vchPlaintext.data(), &nPLen, vchCiphertext.data(), nLen) == 1 &&
               EVP_DecryptFinal_ex(ctx.get(), vchPlaintext.data() + nPLen, &nFLen) == 1;
    // Bad padding or a length that is not a multiple of 16 fails in the final step, after
    // vchPlaintext was already overwritten.
    if (!fOk) return false;
    vchPlaintext.resize(nPLen + nFLen);
    return true;
}

namespace {
// The 32-byte IV vector of a key secret: the bytes of the IV source in memory order.
std::vector<unsigned char> KeySecretIV(const uint256& ivSource)
{
    // All 32 bytes are passed on because SetKey accepts no shorter IV.
    return std::vector<unsigned char>(ivSource.begin(), ivSource.end());
}
} // namespace

bool EncryptKeySecret(const CSecureBytes& vMasterKey, const CKeySecret& vchSecret, const uint256& ivSource,
                      std::vector<unsigned char>& vchCiphertext)
{
    CKeyCrypter keyCrypter;
    if (!keyCrypter.SetKey(vMasterKey, KeySecretIV(ivSource))) return false;
    return keyCrypter.Encrypt(vchSecret, vchCiphertext);
}

// ivSource must be the one used to encrypt: in CBC another IV garbles only the first 16 bytes, and
// the padding in the last block still checks out.
bool DecryptKeySecret(const CSecureBytes& vMasterKey, const std::vector<unsigned char>& vchCiphertext,
                      const uint256& ivSource, CKeySecret& vchSecret)
{
    CKeyCrypter keyCrypter;
    if (!keyCrypter.SetKey(vMasterKey, KeySecretIV(ivSource))) return false;
    return keyCrypter.Decrypt(vchCiphertext, vchSecret);
}
