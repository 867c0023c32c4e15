// What a test reads of a wallet's members that cs_wallet guards: each read takes the lock for
// itself and gives a copy, so that no test holds the wallet's lock across a call that takes
// cs_main (the lock order is cs_main, then cs_wallet).
#ifndef SOLVENAR_TESTS_COMMON_WALLETREADS_H
#define SOLVENAR_TESTS_COMMON_WALLETREADS_H

#include "util/sync.h"
#include "wallet/wallet.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>

namespace wallettest {

// The indexes waiting in the key pool, and how many there are.
inline std::set<int64_t> WalletPoolIndexes(const CWallet& wallet)
{
    LOCK(wallet.cs_wallet);
    return wallet.setKeyPool;
}

inline size_t WalletPoolSize(const CWallet& wallet)
{
    LOCK(wallet.cs_wallet);
    return wallet.setKeyPool.size();
}

// The wallet version and the highest it may be raised to.
inline int CurrentVersion(const CWallet& wallet)
{
    LOCK(wallet.cs_wallet);
    return wallet.nCurrentVersion;
}

inline int MaxAllowedVersion(const CWallet& wallet)
{
    LOCK(wallet.cs_wallet);
    return wallet.nMaxAllowedVersion;
}

inline CPublicKey DefaultPubKey(const CWallet& wallet)
{
    LOCK(wallet.cs_wallet);
    return wallet.vchDefaultPubKey;
}

// The master-key records by id, and the highest id in use.
inline std::map<uint32_t, CMasterKey> MasterKeyRecords(const CWallet& wallet)
{
    LOCK(wallet.cs_wallet);
    return wallet.mapMasterKeyRecords;
}

inline uint32_t HighestMasterKeyId(const CWallet& wallet)
{
    LOCK(wallet.cs_wallet);
    return wallet.nHighestMasterKeyId;
}

} // namespace wallettest

#endif // SOLVENAR_TESTS_COMMON_WALLETREADS_H
