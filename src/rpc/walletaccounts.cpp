#include "rpc/walletaccounts.h"

#include "rpc/messages.h"
#include "script/script.h"
#include "script/standard.h"
#include "wallet/mainwallet.h"
#include "wallet/wallet.h"
#include "wallet/walletdb.h"
#include "wallet/walletrecords.h"

std::string ParseAccountName(const CJsonValue& value)
{
    std::string strAccount = value.GetStr();
    if (strAccount == "*") throw MakeRPCError(RPC_WALLET_INVALID_ACCOUNT_NAME, walleterror::INVALID_ACCOUNT_NAME);
    return strAccount;
}

namespace {

// Whether any output of any wallet transaction pays the key's pay-to-key-hash script. Visits
// every output; no cache of used keys is kept.
bool IsKeyUsed(const CPublicKey& vchPubKey) EXCLUSIVE_LOCKS_REQUIRED(pwalletMain->cs_wallet)
{
    CScript scriptPubKey;
    PayToDestination(scriptPubKey, CDestination(GetKeyID(vchPubKey)));
    bool fUsed = false;
    for (const auto& item : pwalletMain->mapWallet)
        for (const CTxOut& txout : item.second.vout)
            if (txout.scriptPubKey == scriptPubKey) fUsed = true;
    return fUsed;
}

} // namespace

CBase58Address GetAccountReceiveAddress(const std::string& strAccount, bool fForceNew)
{
    CWalletDB walletdb(pwalletMain->strFileName);

    CAccountRecord account;
    // A missing record leaves the key empty, which is as good as an invalid one.
    walletdb.ReadAccountRecord(strAccount, account);

    bool fKeep = IsValidPubKey(account.vchPubKey) && !fForceNew && !IsKeyUsed(account.vchPubKey);
    if (!fKeep) {
        if (!pwalletMain->TakeKeyFromPool(account.vchPubKey, false))
            throw MakeRPCError(RPC_WALLET_KEYPOOL_RAN_OUT, walleterror::KEYPOOL_RAN_OUT);
        pwalletMain->SetAddressBookEntry(CDestination(GetKeyID(account.vchPubKey)), strAccount);
        walletdb.WriteAccountRecord(strAccount, account);
    }
    return CBase58Address(CDestination(GetKeyID(account.vchPubKey)));
}

bool IsMainWalletLocked()
{
    // IsLocked takes cs_KeyStore for its test.
    return pwalletMain->IsLocked();
}

void RequireUnlockedWallet()
{
    if (!pwalletMain->IsEncrypted()) return;
    if (IsMainWalletLocked()) throw MakeRPCError(RPC_WALLET_UNLOCK_NEEDED, walleterror::UNLOCK_NEEDED);
}

std::string PassphraseHelpSuffix()
{
    if (pwalletMain->IsEncrypted()) return "\nrequires wallet passphrase to be set with walletpassphrase first";
    return std::string();
}
