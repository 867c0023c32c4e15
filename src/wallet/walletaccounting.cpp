/*
 * Stores accounting entries in the wallet database and reads them back by account. The key is the
 * tag "acentry", the account name and a running number, so one account's entries are neighbours
 * and a cursor can walk them as a range. The sum is built on that listing.
 */
#include "wallet/walletdb.h"

#include "wallet/accountamount.h"
#include "wallet/cursorcloser.h"

#include <stdexcept>
#include <string>
#include <utility>

// Must stand no lower than the highest number already stored, or a new entry could meet an
// existing key. Counting up from 0 gives the first entry number 1.
uint64_t nLastAccountingEntry = 0;

bool CWalletDB::WriteAccountingEntryRecord(const CAccountEntry& acentry)
{
    // The number is taken before the write, so that a failed write never hands it out twice.
    uint64_t nNumber = ++nLastAccountingEntry;
    return Write(std::make_pair(std::string("acentry"), std::make_pair(acentry.strAccount, nNumber)),
                 acentry);
}

// Appends to entries without clearing it, and a scan error can leave part of the result there.
// With "*" the account test is skipped and the walk covers the entries of all accounts.
void CWalletDB::ListAccountCreditDebit(const std::string& strAccount, std::list<CAccountEntry>& entries)
{
    const bool fAllAccounts = (strAccount == "*");

    Dbc* pcursor = GetCursor();
    if (!pcursor) throw std::runtime_error("CWalletDB::ListAccountCreditDebit() : cannot create DB cursor");
    CCursorCloser closer(pcursor);

    unsigned int fFlags = DB_SET_RANGE;
    while (true) {
        CDataStream ssKey(SERIAL_DISK, CLIENT_VERSION_NUMBER);
        // Only the first turn names a key, to place the cursor at the first one not below it;
        // later turns step on from there with DB_NEXT.
        if (fFlags == DB_SET_RANGE)
            ssKey << std::make_pair(
                std::string("acentry"),
                std::make_pair((fAllAccounts ? std::string("") : strAccount), uint64_t(0)));
        CDataStream ssValue(SERIAL_DISK, CLIENT_VERSION_NUMBER);
        int ret = ReadAtCursor(pcursor, ssKey, ssValue, fFlags);
        fFlags = DB_NEXT;
        if (ret == DB_NOTFOUND) break;
        if (ret != 0) throw std::runtime_error("CWalletDB::ListAccountCreditDebit() : error scanning DB");

        std::string strType;
        ssKey >> strType;
        // Keys come back in order, so the first foreign tag ends the range.
        if (strType != "acentry") break;
        CAccountEntry acentry;
        ssKey >> acentry.strAccount;
        if (!fAllAccounts && acentry.strAccount != strAccount) break;

        ssValue >> acentry;
        entries.push_back(acentry);
    }
}

int64_t CWalletDB::SumAccountCreditDebit(const std::string& strAccount)
{
    std::list<CAccountEntry> entries;
    ListAccountCreditDebit(strAccount, entries);

    CAccountTotal total;
    for (const CAccountEntry& entry : entries)
        total.Add(entry.nCreditDebit);
    return total.Get("CWalletDB::SumAccountCreditDebit() : value out of range");
}
