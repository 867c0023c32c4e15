// The key pool on a real wallet file: top-up sizes, reserve / keep / return, the empty and locked
// cases, the new pool, and reserved keys.

#include "wallet/wallettestfile.h"
#include "common/walletreads.h"

#include "db/db.h"
#include "util/args.h"
#include "util/shutdown.h"
#include "util/time.h"
#include "wallet/reservekey.h"
#include "wallet/wallet.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace wallettest;

namespace {

std::vector<int64_t> Range(int64_t nFirst, int64_t nLast)
{
    std::vector<int64_t> v;
    for (int64_t i = nFirst; i <= nLast; i++)
        v.push_back(i);
    return v;
}

class WalletKeyPoolTest : public WalletFileTest
{
protected:
    // Encrypts the wallet with a new pool of no keys: locked, with an empty pool.
    void MakeLockedWithEmptyPool()
    {
        mapArgValues["-keypool"] = "0";
        ASSERT_TRUE(pwallet->EncryptWithPassphrase("pass"));
        ASSERT_TRUE(pwallet->IsLocked());
        ASSERT_TRUE(WalletPoolIndexes(*pwallet).empty());
    }
};

TEST_F(WalletKeyPoolTest, TopUpSizes)
{
    struct Case
    {
        const char* keypool; // null: option absent
        size_t nSize;
    };
    for (const Case& c : std::vector<Case>{{nullptr, 101}, {"0", 1}, {"-5", 1}, {"3", 4}}) {
        SCOPED_TRACE(c.keypool ? c.keypool : "absent");
        if (c.keypool)
            mapArgValues["-keypool"] = c.keypool;
        else
            mapArgValues.erase("-keypool");
        CWallet wallet("wallet.dat");
        {
            CWalletDB walletdb("wallet.dat", "r+");
            for (int64_t i : PoolIndexes())
                walletdb.ErasePoolRecord(i);
        }
        EXPECT_TRUE(wallet.TopUpKeyPool());
        EXPECT_EQ(WalletPoolSize(wallet), c.nSize);
        EXPECT_EQ(PoolIndexes(), Range(1, (int64_t)c.nSize));
        // Every pool record names a key of the wallet, stored as a "key" record.
        for (int64_t i : WalletPoolIndexes(wallet)) {
            CKeyPoolEntry keypool;
            ASSERT_TRUE(ReadRecord(std::make_pair(std::string("pool"), i), keypool));
            EXPECT_TRUE(wallet.HasKey(GetKeyID(keypool.vchPubKey)));
        }
    }
}

TEST_F(WalletKeyPoolTest, ReserveKeepAndReturn)
{
    const int64_t nBefore = GetUnixTime();
    int64_t nIndex = -1;
    CKeyPoolEntry keypool;
    pwallet->ReserveKeyFromKeyPool(nIndex, keypool);
    // Reserving topped the empty pool up first, then took the smallest index out.
    EXPECT_EQ(nIndex, 1);
    EXPECT_TRUE(IsValidPubKey(keypool.vchPubKey));
    EXPECT_GE(keypool.nCreatedTime, nBefore);
    EXPECT_EQ(WalletPoolSize(*pwallet), 100u);
    EXPECT_EQ(PoolIndexes().size(), 101u); // the record stays

    // Returned, it is the next one reserved.
    pwallet->ReturnPoolKey(nIndex);
    int64_t nAgain = -1;
    CKeyPoolEntry keypoolAgain;
    pwallet->ReserveKeyFromKeyPool(nAgain, keypoolAgain);
    EXPECT_EQ(nAgain, 1);
    EXPECT_EQ(keypoolAgain.vchPubKey, keypool.vchPubKey);

    // Keeping index 5 makes the next top-up add 102, one above the largest, not 5 again.
    pwallet->ReturnPoolKey(nAgain);
    {
        LOCK(pwallet->cs_wallet);
        pwallet->setKeyPool.erase(5);
    }
    pwallet->KeepPoolKey(5);
    std::vector<int64_t> vIndexes = PoolIndexes();
    EXPECT_EQ(std::count(vIndexes.begin(), vIndexes.end(), 5), 0);
    EXPECT_TRUE(pwallet->TopUpKeyPool());
    EXPECT_EQ(WalletPoolIndexes(*pwallet).count(5), 0u);
    EXPECT_EQ(*WalletPoolIndexes(*pwallet).rbegin(), 102);
    EXPECT_EQ(WalletPoolSize(*pwallet), 101u);

    // A key taken for good leaves the pool and its record, and is still the wallet's.
    CPublicKey vchTaken;
    EXPECT_TRUE(pwallet->TakeKeyFromPool(vchTaken, false));
    EXPECT_EQ(vchTaken, keypool.vchPubKey);
    EXPECT_TRUE(pwallet->HasKey(GetKeyID(vchTaken)));
    vIndexes = PoolIndexes();
    EXPECT_EQ(std::count(vIndexes.begin(), vIndexes.end(), 1), 0);
}

TEST_F(WalletKeyPoolTest, ReserveFailures)
{
    mapArgValues["-keypool"] = "0";
    ASSERT_TRUE(pwallet->TopUpKeyPool());
    ASSERT_EQ(WalletPoolSize(*pwallet), 1u);

    // The record is gone: the read fails, and the index is not put back.
    {
        CWalletDB walletdb("wallet.dat", "r+");
        walletdb.ErasePoolRecord(1);
    }
    // The pool is full at one key: the reserve tops nothing up.
    int64_t nIndex = -1;
    CKeyPoolEntry keypool;
    EXPECT_THROW(
        {
            try {
                pwallet->ReserveKeyFromKeyPool(nIndex, keypool);
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "ReserveKeyFromKeyPool() : read failed");
                throw;
            }
        },
        std::runtime_error);
    EXPECT_TRUE(WalletPoolIndexes(*pwallet).empty());

    // A record that names a key the store lacks.
    CKey keyForeign;
    keyForeign.MakeNewKey(true);
    {
        CWalletDB walletdb("wallet.dat", "r+");
        ASSERT_TRUE(walletdb.WritePoolRecord(7, CKeyPoolEntry(keyForeign.GetPubKey())));
    }
    {
        LOCK(pwallet->cs_wallet);
        pwallet->setKeyPool.insert(7);
    }
    try {
        pwallet->ReserveKeyFromKeyPool(nIndex, keypool);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "ReserveKeyFromKeyPool() : unknown key in key pool");
    }
}

TEST_F(WalletKeyPoolTest, LockedWalletWithAnEmptyPool)
{
    const CPublicKey vchDefault = pwallet->GenerateNewKey();
    ASSERT_TRUE(pwallet->ChangeDefaultKey(vchDefault));
    MakeLockedWithEmptyPool();

    EXPECT_FALSE(pwallet->TopUpKeyPool());
    EXPECT_FALSE(pwallet->NewKeyPool());

    CPublicKey vchOut;
    EXPECT_FALSE(pwallet->TakeKeyFromPool(vchOut, false));
    EXPECT_TRUE(pwallet->TakeKeyFromPool(vchOut, true));
    EXPECT_EQ(vchOut, vchDefault);

    const int64_t nBefore = GetUnixTime();
    const int64_t nOldest = pwallet->GetKeyPoolOldestTime();
    EXPECT_GE(nOldest, nBefore);
    EXPECT_LE(nOldest, GetUnixTime());

    CReserveKey reservekey(pwallet.get());
    EXPECT_EQ(reservekey.GetReservedKey(), vchDefault);
    reservekey.KeepReservedKey(); // holds no pool index: nothing to erase
    EXPECT_NE(LogSinceStart().find(
                  "CReserveKey::GetReservedKey(): Warning: using default key instead of a new key, "
                  "top up your keypool."),
              std::string::npos);
    EXPECT_TRUE(PoolIndexes().empty());
}

TEST_F(WalletKeyPoolTest, NewKeyPoolHoldsOneFewerThanTheTopUp)
{
    mapArgValues["-keypool"] = "4";
    ASSERT_TRUE(pwallet->TopUpKeyPool());
    std::set<int64_t> setOld = WalletPoolIndexes(*pwallet);
    ASSERT_EQ(setOld.size(), 5u);
    {
        // Reserved elsewhere: its record is not the new pool's business.
        LOCK(pwallet->cs_wallet);
        pwallet->setKeyPool.erase(1);
    }

    EXPECT_TRUE(pwallet->NewKeyPool());
    EXPECT_EQ(WalletPoolIndexes(*pwallet), std::set<int64_t>({1, 2, 3, 4}));
    EXPECT_EQ(PoolIndexes(), Range(1, 4));
    EXPECT_TRUE(pwallet->TopUpKeyPool());
    EXPECT_EQ(PoolIndexes(), Range(1, 5));
    EXPECT_NE(LogSinceStart().find("CWallet::NewKeyPool wrote 4 new keys\n"), std::string::npos);
}

TEST_F(WalletKeyPoolTest, ReservedKeyIsReturnedUnlessShutdownBegan)
{
    mapArgValues["-keypool"] = "2";
    CPublicKey vchFirst;
    {
        CReserveKey reservekey(pwallet.get());
        vchFirst = reservekey.GetReservedKey();
        EXPECT_EQ(reservekey.GetReservedKey(), vchFirst); // reserved once
        EXPECT_EQ(WalletPoolIndexes(*pwallet).count(1), 0u);
    }
    EXPECT_EQ(WalletPoolIndexes(*pwallet).count(1), 1u);

    {
        CReserveKey reservekey(pwallet.get());
        EXPECT_EQ(reservekey.GetReservedKey(), vchFirst);
        reservekey.KeepReservedKey();
    }
    EXPECT_EQ(WalletPoolIndexes(*pwallet).count(1), 0u);
    std::vector<int64_t> vIndexes = PoolIndexes();
    EXPECT_EQ(std::count(vIndexes.begin(), vIndexes.end(), 1), 0);

    {
        CReserveKey reservekey(pwallet.get());
        reservekey.GetReservedKey();
        EXPECT_EQ(WalletPoolIndexes(*pwallet).count(2), 0u);
        fShuttingDown = true;
    }
    fShuttingDown = false;
    EXPECT_EQ(WalletPoolIndexes(*pwallet).count(2), 0u);
    EXPECT_EQ(PoolIndexes().front(), 2); // the record waits for the next start
}

} // namespace

// A key reserved before the pool ran empty keeps its index: the refill numbers past it, so keeping
// the old key does not erase the new one's record, and the returned new key can be reserved again.
TEST_F(WalletKeyPoolTest, AnEmptiedPoolIsNumberedPastTheReservedIndexes)
{
    mapArgValues["-keypool"] = "0";
    CReserveKey first(pwallet.get());
    const CPublicKey vchFirst = first.GetReservedKey();
    ASSERT_TRUE(WalletPoolIndexes(*pwallet).empty());
    CReserveKey second(pwallet.get());
    const CPublicKey vchSecond = second.GetReservedKey();
    EXPECT_NE(vchFirst, vchSecond);

    first.KeepReservedKey();
    second.ReturnReservedKey();
    int64_t nIndex = -1;
    CKeyPoolEntry keypool;
    ASSERT_NO_THROW(pwallet->ReserveKeyFromKeyPool(nIndex, keypool));
    EXPECT_EQ(keypool.vchPubKey, vchSecond);
    pwallet->ReturnPoolKey(nIndex);
    EXPECT_EQ(PoolIndexes(), std::vector<int64_t>{nIndex});

    // A new pool made while a reservation is out starts above it too.
    CReserveKey third(pwallet.get());
    third.GetReservedKey();
    ASSERT_TRUE(pwallet->NewKeyPool());
    EXPECT_EQ(WalletPoolIndexes(*pwallet).count(nIndex), 0u);
    third.KeepReservedKey();
    ASSERT_NO_THROW(pwallet->ReserveKeyFromKeyPool(nIndex, keypool));
}

// A refill writes its keys in batches, each in one database transaction: a batch the disk refuses
// leaves neither pool indexes in memory nor records in the file, and the batches before it stay.
TEST_F(WalletKeyPoolTest, ARefillBatchTheDiskRefusesLeavesNoHalfOfIt)
{
    static int nWritesThatFit;
    nWritesThatFit = 0;
    auto fill = [](const std::string& strFile) { return strFile == "wallet.dat" && nWritesThatFit-- <= 0; };
    mapArgValues["-keypool"] = "1200";
    for (int nFit : {0, 10, 2200}) {
        SCOPED_TRACE(nFit);
        const std::set<int64_t> setBefore = WalletPoolIndexes(*pwallet);
        nWritesThatFit = nFit;
        pfnDiskFullTest = fill;
        EXPECT_THROW(pwallet->TopUpKeyPool(), std::runtime_error);
        pfnDiskFullTest = nullptr;
        std::vector<int64_t> vFile = PoolIndexes();
        EXPECT_EQ(std::set<int64_t>(vFile.begin(), vFile.end()), WalletPoolIndexes(*pwallet));
        // Whole batches of 1000 only.
        EXPECT_EQ((WalletPoolSize(*pwallet) - setBefore.size()) % 1000, 0u);
        for (int64_t i : WalletPoolIndexes(*pwallet)) {
            CKeyPoolEntry keypool;
            ASSERT_TRUE(ReadRecord(std::make_pair(std::string("pool"), i), keypool));
            EXPECT_TRUE(pwallet->HasKey(GetKeyID(keypool.vchPubKey)));
        }
    }
    EXPECT_TRUE(pwallet->TopUpKeyPool());
    EXPECT_EQ(WalletPoolSize(*pwallet), 1201u);
    EXPECT_EQ(PoolIndexes().size(), 1201u);
}
