// Wallets on real wallet files in the temporary data directory of the database tests: a fresh
// "wallet.dat" for each test, the record types and keys found in it, and a reload of the file into
// a new wallet as start-up would do it.
#ifndef SOLVENAR_TESTS_WALLET_WALLETTESTFILE_H
#define SOLVENAR_TESTS_WALLET_WALLETTESTFILE_H

#include "common/dbtestenv.h"
#include "serialize/streams.h"
#include "util/args.h"
#include "util/version.h"
#include "wallet/wallet.h"
#include "wallet/walletflush.h"
#include "wallet/walletdb.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace wallettest {

// The record type of every record of the file, in key order.
inline std::vector<std::string> RecordTypes(const std::string& strFile = "wallet.dat")
{
    CWalletDB walletdb(strFile, "r");
    std::vector<std::string> vTypes;
    for (const auto& record : dbtest::DumpRecords(walletdb)) {
        CDataStream ssKey(record.first.begin(), record.first.end(), SERIAL_DISK, CLIENT_VERSION_NUMBER);
        std::string strType;
        ssKey >> strType;
        vTypes.push_back(strType);
    }
    return vTypes;
}

// How many records of each type the file holds.
inline std::map<std::string, int> RecordCounts(const std::string& strFile = "wallet.dat")
{
    std::map<std::string, int> mapCounts;
    for (const std::string& strType : RecordTypes(strFile))
        mapCounts[strType]++;
    return mapCounts;
}

// The indexes of the file's "pool" records, in key order.
inline std::vector<int64_t> PoolIndexes(const std::string& strFile = "wallet.dat")
{
    CWalletDB walletdb(strFile, "r");
    std::vector<int64_t> vIndexes;
    for (const auto& record : dbtest::DumpRecords(walletdb)) {
        CDataStream ssKey(record.first.begin(), record.first.end(), SERIAL_DISK, CLIENT_VERSION_NUMBER);
        std::string strType;
        ssKey >> strType;
        if (strType != "pool") continue;
        int64_t nIndex = 0;
        ssKey >> nIndex;
        vIndexes.push_back(nIndex);
    }
    return vIndexes;
}

// Fixture: an empty wallet file "wallet.dat" and a wallet on it; "-keypool" is left unset.
class WalletFileTest : public dbtest::DbEnvTest
{
protected:
    std::unique_ptr<CWallet> pwallet;

    void SetUp() override
    {
        dbtest::DbEnvTest::SetUp();
        mapArgValues.erase("-keypool");
        // A loaded wallet's flush thread ends at once instead of outliving the test's environment.
        mapArgValues["-flushwallet"] = "0";
        {
            CWalletDB walletdb("wallet.dat", "cr+");
            ASSERT_NE(walletdb.pDbHandle, nullptr);
        }
        pwallet.reset(new CWallet("wallet.dat"));
    }

    void TearDown() override
    {
        // A loaded wallet's flush thread has ended (its last log line and its look at the options
        // are over) before the wallet goes and the next test begins.
        EXPECT_TRUE(WaitForWalletFlushThread(30000)) << "a wallet flush thread still runs";
        pwallet.reset();
        mapArgValues.erase("-keypool");
        mapArgValues.erase("-flushwallet");
        dbtest::DbEnvTest::TearDown();
    }

    template <typename K, typename T> bool ReadRecord(const K& key, T& value)
    {
        CWalletDB walletdb("wallet.dat", "r");
        return walletdb.Read(key, value);
    }
};

} // namespace wallettest

#endif // SOLVENAR_TESTS_WALLET_WALLETTESTFILE_H
