#ifndef SOLVENAR_SCRIPT_CRYPTOKEYSTORE_H
#define SOLVENAR_SCRIPT_CRYPTOKEYSTORE_H

// The key store that can hold its private keys encrypted under a master key. Until it is switched
// to encrypted mode it behaves as CBasicKeyStore; once encrypted it keeps each key's public key in
// the clear and its secret encrypted, and gives out private keys only while unlocked (while it
// holds the master key material).

#include "key/key.h"
#include "script/keystore.h"
#include "util/lockedmemory.h"

#include <boost/signals2/signal.hpp>

#include <atomic>
#include <map>
#include <set>
#include <utility>
#include <vector>

class CCryptoKeyStore : public CBasicKeyStore
{
public:
    CCryptoKeyStore() : fUseCrypto(false) {}
    ~CCryptoKeyStore() override {}

    bool IsEncrypted() const { return fUseCrypto; }
    bool IsLocked() const
    {
        if (!IsEncrypted()) return false;
        LOCK(cs_KeyStore);
        return vMasterKey.empty();
    }

    // Switches to encrypted mode: true when already encrypted, false while plain keys are held.
    bool MarkCrypted();
    // Forgets the master key material (switching a store without plain keys to encrypted mode);
    // fires NotifyKeyStoreStatusChanged.
    bool Lock();
    // Takes the master key material when it decrypts the first encrypted key to its public key
    // (any material, while no encrypted key is held); fires NotifyKeyStoreStatusChanged.
    bool Unlock(const CSecureBytes& vMasterKeyIn);
    // Encrypts every plain key under the material and switches to encrypted mode, locked. Runs once.
    // Either every key is encrypted, or (false) the store is left plain with its keys as they were,
    // and the call may be made again; a derived store whose AddCryptedKey refused a key must undo
    // what it kept of the keys it was given before.
    bool EncryptAllKeys(const CSecureBytes& vMasterKeyIn);

    // Adds an encrypted key as it is, without decrypting or checking it. Derived stores override it
    // to see every encrypted key added (the stores here call it through the virtual table).
    virtual bool AddCryptedKey(const CPublicKey& vchPubKey,
                               const std::vector<unsigned char>& vchCryptedSecret);

    bool AddKey(const CKey& key) override;
    // A plain store keeps the parts as they are (CBasicKeyStore::AddStoredKey); an encrypted one
    // builds the key, refusing it unless the secret gives the public key, and adds it as
    // CCryptoKeyStore::AddKey does.
    bool AddStoredKey(const CPublicKey& vchPubKey, const CKeySecret& vchSecret, bool fCompressed) override;
    bool HasKey(const CKeyID& address) const override;
    bool LookupKey(const CKeyID& address, CKey& keyOut) const override;
    void ListKeyIDs(std::set<CKeyID>& setAddress) const override;
    bool LookupPubKey(const CKeyID& address, CPublicKey& vchPubKeyOut) const override;

protected:
    // key id -> (public key, encrypted secret)
    typedef std::map<CKeyID, std::pair<CPublicKey, std::vector<unsigned char>>> CryptedKeyMap;
    CryptedKeyMap mapCryptedKeys GUARDED_BY(cs_KeyStore);

private:
    // The 32-byte master key while unlocked; empty while locked.
    CSecureBytes vMasterKey GUARDED_BY(cs_KeyStore);
    // Set once for good when the store goes encrypted; read without the lock by IsEncrypted. Only a
    // failed EncryptAllKeys clears it again, under cs_KeyStore, before any caller saw it succeed.
    std::atomic<bool> fUseCrypto;

public:
    // Fired with this store after a successful Lock or Unlock, once cs_KeyStore is released; the
    // wallet fires it too when it has encrypted itself. Declared last so that it goes first.
    boost::signals2::signal<void(CCryptoKeyStore* keystore)> NotifyKeyStoreStatusChanged;
};

#endif // SOLVENAR_SCRIPT_CRYPTOKEYSTORE_H
