// Wallet-file tests run in the temporary data directory of the database tests (a closed
// environment and an empty directory before and after each test), and compare records as hex.
#ifndef SOLVENAR_TESTS_WALLET_WALLETTESTENV_H
#define SOLVENAR_TESTS_WALLET_WALLETTESTENV_H

#include "common/testbytes.h"
#include "common/dbtestenv.h"
#include "wallet/walletdb.h"

#include <string>
#include <utility>
#include <vector>

namespace wallettest {

// Every record of the wallet file in key order, as hex of its raw key and value bytes.
inline std::vector<std::pair<std::string, std::string>>
DumpRecordsHex(const std::string& strFile = "wallet.dat")
{
    CWalletDB walletdb(strFile, "r");
    std::vector<std::pair<std::string, std::string>> vHex;
    for (const auto& record : dbtest::DumpRecords(walletdb))
        vHex.emplace_back(HexOf(record.first.begin(), record.first.end()),
                          HexOf(record.second.begin(), record.second.end()));
    return vHex;
}

// The hex of a record's serialized key, as the tests spell keys out.
template <typename K> std::string KeyHex(const K& key)
{
    CDataStream ss(SERIAL_DISK, CLIENT_VERSION_NUMBER);
    ss << key;
    return StreamHex(ss);
}

// "n" repeated bytes as hex.
inline std::string RepeatHex(const std::string& strByte, int n)
{
    std::string s;
    for (int i = 0; i < n; i++)
        s += strByte;
    return s;
}

} // namespace wallettest

#endif // SOLVENAR_TESTS_WALLET_WALLETTESTENV_H
