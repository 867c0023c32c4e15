#include "wallet/reservekey.h"

#include "util/log.h"
#include "util/shutdown.h"
#include "wallet/wallet.h"

#include <stdexcept>

CReserveKey::~CReserveKey()
{
    // At shutdown the pool may be gone; the record stays and the key waits again on the next start.
    if (!fShuttingDown) ReturnReservedKey();
}

CPublicKey CReserveKey::GetReservedKey()
{
    if (nPoolIndex == -1) {
        CKeyPoolEntry keypool;
        pOwnerWallet->ReserveKeyFromKeyPool(nPoolIndex, keypool);
        if (nPoolIndex != -1) {
            vchPubKey = keypool.vchPubKey;
        } else {
            WriteDebugLog(
                "CReserveKey::GetReservedKey(): Warning: using default key instead of a new key, top up "
                "your keypool.");
            LOCK(pOwnerWallet->cs_wallet);
            vchPubKey = pOwnerWallet->vchDefaultPubKey;
        }
    }
    // Empty pool and no default key: nothing valid to hand out.
    if (!IsValidPubKey(vchPubKey))
        throw std::runtime_error("CReserveKey::GetReservedKey() : vchPubKey.IsValid() failed");
    return vchPubKey;
}

void CReserveKey::KeepReservedKey()
{
    if (nPoolIndex != -1) pOwnerWallet->KeepPoolKey(nPoolIndex);
    nPoolIndex = -1;
    vchPubKey.clear();
}

void CReserveKey::ReturnReservedKey()
{
    if (nPoolIndex != -1) pOwnerWallet->ReturnPoolKey(nPoolIndex);
    nPoolIndex = -1;
    vchPubKey.clear();
}
