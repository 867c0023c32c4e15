// The key pool: keys made in advance, each stored in the wallet and named by a ("pool", index)
// record, handed out in two steps (reserved, then kept or returned). Every pool write goes through
// a handle of its own that closes when the operation ends, so the flush thread sees the file idle;
// a refill writes each batch of keys through one handle, in one database transaction.

#include "chain/blockindex.h"
#include "chain/chainstate.h"
#include "util/args.h"
#include "util/log.h"
#include "util/time.h"
#include "wallet/reservekey.h"
#include "wallet/wallet.h"
#include "wallet/walletdb.h"
#include "wallet/walletfileerror.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {
// "-keypool" (default 100); negative values count as 0.
int64_t KeyPoolSizeOption()
{
    return std::max<int64_t>(GetArgInt64("-keypool", 100), 0);
}

// Keys made per database transaction of a refill: large enough that the transaction and the
// handle's close cost little per key, small enough for the database's lock table.
const size_t KEYPOOL_BATCH_SIZE = 1000;

std::pair<std::string, int64_t> PoolKey(int64_t nIndex)
{
    return std::make_pair(std::string("pool"), nIndex);
}

// A pool entry with an invalid public key cannot be handed out; the surrounding failures of the
// same operations are runtime errors too.
void CheckPoolPubKey(const CKeyPoolEntry& keypool)
{
    if (!IsValidPubKey(keypool.vchPubKey)) throw std::runtime_error("keypool.vchPubKey.IsValid() failed");
}
} // namespace

int64_t CWallet::NextPoolIndex() const
{
    int64_t nHighest = 0;
    if (!setKeyPool.empty()) nHighest = *setKeyPool.rbegin();
    if (!setReservedPoolIndexes.empty()) nHighest = std::max(nHighest, *setReservedPoolIndexes.rbegin());
    return nHighest + 1;
}

bool CWallet::TopUpKeyPool()
{
    LOCK(cs_wallet);
    if (IsLocked()) return false;

    const uint64_t nTargetSize = (uint64_t)KeyPoolSizeOption();
    while (setKeyPool.size() < nTargetSize + 1) {
        // One handle and one database transaction per batch: the keys and their "pool" records of
        // a batch reach the file together, and the handle's close (a checkpoint) comes once.
        // A wallet without file keeps its pool in memory only.
        std::unique_ptr<CWalletDB> pwalletdb;
        if (fHasWalletFile) {
            pwalletdb.reset(new CWalletDB(strFileName, "r+"));
            if (!pwalletdb->TxnBegin()) throw CWalletFileWriteError("TopUpKeyPool() : writing generated key failed");
        }
        std::vector<int64_t> vAdded;
        try {
            CWalletBatchScope batch(*this, pwalletdb.get());
            while (setKeyPool.size() < nTargetSize + 1 && vAdded.size() < KEYPOOL_BATCH_SIZE) {
                const int64_t nEnd = NextPoolIndex();
                CKeyPoolEntry keypool(GenerateNewKey());
                if (pwalletdb && !pwalletdb->WritePoolRecord(nEnd, keypool))
                    throw CWalletFileWriteError("TopUpKeyPool() : writing generated key failed");
                setKeyPool.insert(nEnd);
                vAdded.push_back(nEnd);
                WriteDebugLog("keypool added key %" PRId64 ", size=%d\n", nEnd, (int)setKeyPool.size());
            }
            if (pwalletdb && !pwalletdb->TxnCommit())
                throw CWalletFileWriteError("TopUpKeyPool() : writing generated key failed");
        } catch (...) {
            // The batch's records are not in the file (the handle aborts its transaction): its
            // indexes leave the pool again. Its keys stay in memory, handed to no one.
            for (int64_t nIndex : vAdded)
                setKeyPool.erase(nIndex);
            throw;
        }
    }
    return true;
}

void CWallet::ReserveKeyFromKeyPool(int64_t& nIndex, CKeyPoolEntry& keypool)
{
    nIndex = -1;
    keypool.vchPubKey.clear();

    LOCK(cs_wallet);
    if (!IsLocked()) {
        // A refill the wallet file refuses (a full disk) leaves the keys the pool has, which serve
        // as well; without any, the caller hears of an empty pool.
        try {
            TopUpKeyPool();
        } catch (const std::exception& e) {
            WriteDebugLog("ReserveKeyFromKeyPool() : the key pool could not be refilled: %s\n", e.what());
        }
    }
    if (setKeyPool.empty()) return;

    nIndex = *setKeyPool.begin();
    setKeyPool.erase(setKeyPool.begin());
    // Held until kept or returned: no new key may take the index meanwhile.
    setReservedPoolIndexes.insert(nIndex);
    // The entry is read back from its record; a wallet without file has none to read.
    bool fRead = false;
    if (fHasWalletFile) {
        CWalletDB walletdb(strFileName, "r+");
        fRead = walletdb.Read(PoolKey(nIndex), keypool);
    }
    if (!fRead) throw std::runtime_error("ReserveKeyFromKeyPool() : read failed");
    if (!HasKey(GetKeyID(keypool.vchPubKey)))
        throw std::runtime_error("ReserveKeyFromKeyPool() : unknown key in key pool");
    CheckPoolPubKey(keypool);
    // A plain key is loaded without the check that its secret gives its public key; the lookup
    // makes it, before the key's address is handed out.
    CPublicKey vchStoredPubKey;
    if (!IsEncrypted() && (!LookupPubKey(GetKeyID(keypool.vchPubKey), vchStoredPubKey) || vchStoredPubKey != keypool.vchPubKey))
        throw std::runtime_error("ReserveKeyFromKeyPool() : damaged key in key pool");
    WriteDebugLog("keypool reserve %" PRId64 "\n", nIndex);
}

void CWallet::KeepPoolKey(int64_t nIndex)
{
    LOCK(cs_wallet);
    setReservedPoolIndexes.erase(nIndex);
    if (fHasWalletFile) {
        CWalletDB walletdb(strFileName, "r+");
        walletdb.ErasePoolRecord(nIndex);
    }
    WriteDebugLog("keypool keep %" PRId64 "\n", nIndex);
}

void CWallet::ReturnPoolKey(int64_t nIndex)
{
    {
        LOCK(cs_wallet);
        setReservedPoolIndexes.erase(nIndex);
        setKeyPool.insert(nIndex);
    }
    WriteDebugLog("keypool return %" PRId64 "\n", nIndex);
}

bool CWallet::TakeKeyFromPool(CPublicKey& vchPubKeyOut, bool fAllowReuse)
{
    LOCK(cs_wallet);
    int64_t nIndex = -1;
    CKeyPoolEntry keypool;
    ReserveKeyFromKeyPool(nIndex, keypool);
    if (nIndex != -1) {
        KeepPoolKey(nIndex);
        vchPubKeyOut = keypool.vchPubKey;
        return true;
    }
    if (fAllowReuse && IsValidPubKey(vchDefaultPubKey)) {
        vchPubKeyOut = vchDefaultPubKey;
        return true;
    }
    if (IsLocked()) return false;
    vchPubKeyOut = GenerateNewKey();
    return true;
}

int64_t CWallet::GetKeyPoolOldestTime()
{
    int64_t nIndex = -1;
    CKeyPoolEntry keypool;
    ReserveKeyFromKeyPool(nIndex, keypool);
    if (nIndex == -1) return GetUnixTime();
    ReturnPoolKey(nIndex);
    return keypool.nCreatedTime;
}

bool CWallet::NewKeyPool()
{
    LOCK(cs_wallet);
    std::unique_ptr<CWalletDB> pwalletdb;
    if (fHasWalletFile) pwalletdb.reset(new CWalletDB(strFileName, "r+"));
    for (int64_t nIndex : setKeyPool)
        if (pwalletdb) pwalletdb->ErasePoolRecord(nIndex);
    setKeyPool.clear();

    if (IsLocked()) return false;

    // From 1, unless a reservation made before still holds an index.
    const int64_t nKeys = KeyPoolSizeOption();
    const int64_t nFirst = NextPoolIndex();
    for (int64_t i = nFirst; i < nFirst + nKeys; i++) {
        CKeyPoolEntry keypool(GenerateNewKey());
        // An index whose record is not in the file could never be handed out.
        if (pwalletdb && !pwalletdb->WritePoolRecord(i, keypool))
            throw CWalletFileWriteError("NewKeyPool() : writing generated key failed");
        setKeyPool.insert(i);
    }
    WriteDebugLog("CWallet::NewKeyPool wrote %" PRId64 " new keys\n", nKeys);
    return true;
}

void CWallet::GetAllReserveKeyHashes(std::set<CKeyID>& setAddress)
{
    setAddress.clear();
    LOCK2(ChainState().cs_main, cs_wallet);
    CWalletDB walletdb(strFileName, "r+");
    for (int64_t nIndex : setKeyPool) {
        CKeyPoolEntry keypool;
        if (!walletdb.Read(PoolKey(nIndex), keypool))
            throw std::runtime_error("GetAllReserveKeyHashes() : read failed");
        CheckPoolPubKey(keypool);
        const CKeyID keyID = GetKeyID(keypool.vchPubKey);
        if (!HasKey(keyID)) throw std::runtime_error("GetAllReserveKeyHashes() : unknown key in key pool");
        setAddress.insert(keyID);
    }
}

int64_t CWallet::AddReserveKey(const CKeyPoolEntry& keypool)
{
    LOCK2(ChainState().cs_main, cs_wallet);
    CWalletDB walletdb(strFileName, "r+");
    const int64_t nIndex = NextPoolIndex();
    if (!walletdb.WritePoolRecord(nIndex, keypool))
        throw CWalletFileWriteError("AddReserveKey() : writing added key failed");
    setKeyPool.insert(nIndex);
    return nIndex;
}
