// The address book: a label for each known destination, mirrored in the wallet file's "name"
// records and announced through NotifyAddressBookChanged.

#include "script/base58.h"
#include "script/standard.h"
#include "wallet/wallet.h"
#include "wallet/walletdb.h"

// The map and the announcement come before the file, so a false return, for a wallet without a
// file or a failed write, still leaves the new label in memory.
bool CWallet::SetAddressBookEntry(const CDestination& address, const std::string& strLabel)
{
    AssertLockHeld(cs_wallet);
    // Looked up before the assignment below, which creates a missing entry and would make a new
    // address pass for CT_UPDATED.
    const bool fUpdated = mapAddressBook.count(address) > 0;
    mapAddressBook[address] = strLabel;
    NotifyAddressBookChanged(this, address, strLabel, ::IsMine(*this, address),
                             fUpdated ? CT_UPDATED : CT_NEW);
    if (!fHasWalletFile) return false;
    CWalletDB walletdb(strFileName, "r+");
    return walletdb.WriteNameRecord(CBase58Address(address).ToString(), strLabel);
}

// An entry with an empty label yields an empty string and an unknown address nullopt, so callers
// can tell them apart.
std::optional<std::string> CWallet::FindAddressLabel(const CDestination& address) const
{
    const auto mi = mapAddressBook.find(address);
    if (mi == mapAddressBook.end()) return std::nullopt;
    return mi->second;
}

bool CWallet::DeleteAddressBookEntry(const CDestination& address)
{
    AssertLockHeld(cs_wallet);
    mapAddressBook.erase(address);
    NotifyAddressBookChanged(this, address, std::string(), ::IsMine(*this, address), CT_DELETED);
    if (!fHasWalletFile) return false;
    CWalletDB walletdb(strFileName, "r+");
    // The key must be the same Base58 text that SetAddressBookEntry wrote, or the record stays in
    // the file.
    return walletdb.EraseNameRecord(CBase58Address(address).ToString());
}
