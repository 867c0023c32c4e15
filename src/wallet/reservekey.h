#ifndef SOLVENAR_WALLET_RESERVEKEY_H
#define SOLVENAR_WALLET_RESERVEKEY_H

// A key reserved from a wallet's key pool for a transaction or a block under construction: kept
// for good when it is used, given back otherwise. Destroying it gives the key back unless shutdown
// has begun. One object is used by one thread (or under the wallet's cs_wallet).

#include "key/key.h"

#include <cstdint>

class CWallet;

class CReserveKey
{
public:
    explicit CReserveKey(CWallet* pwalletIn) : pOwnerWallet(pwalletIn), nPoolIndex(-1) {}
    ~CReserveKey();

    CReserveKey(const CReserveKey&) = delete;
    CReserveKey& operator=(const CReserveKey&) = delete;

    // Reserves a pool key on first use and returns it. With the pool empty it logs a warning and
    // returns the wallet's default key, trying the pool again on the next call.
    CPublicKey GetReservedKey();
    // Keeps the reserved key for good (its "pool" record is erased); holds no key afterwards.
    void KeepReservedKey();
    // Gives the reserved key back to the pool; holds no key afterwards.
    void ReturnReservedKey();

private:
    CWallet* pOwnerWallet;
    // The reserved pool index; -1 when none is held.
    int64_t nPoolIndex;
    CPublicKey vchPubKey;
};

#endif // SOLVENAR_WALLET_RESERVEKEY_H
