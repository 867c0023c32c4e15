/*
 * Hands out receiving addresses and ties addresses to accounts, where belonging to an account
 * means no more than carrying its name as label in pwalletMain's address book. Parameters are
 * parsed before the wallet is touched, so a bad address or account name changes nothing.
 * getnewaddress draws on the key pool directly, while getaccountaddress and setaccount go through
 * GetAccountReceiveAddress, whose flag asks for a new address.
 */
#include "rpc/walletlabels.h"

#include "rpc/messages.h"
#include "rpc/walletaccounts.h"
#include "script/base58.h"
#include "wallet/mainwallet.h"
#include "wallet/wallet.h"

#include <stdexcept>

namespace {

// The address of the text parameter; -5 "Invalid Solvenar address" unless it is a key or script
// address of the running network with 20 data bytes.
CBase58Address ParseAddress(const CJsonValue& value)
{
    CBase58Address address(value.GetStr());
    if (!address.IsValid()) throw MakeRPCError(RPC_INVALID_ADDRESS_OR_KEY, walleterror::INVALID_ADDRESS);
    return address;
}

} // namespace

CJsonValue getnewaddress(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() > 1)
        throw std::runtime_error("getnewaddress [account]\n"
                                 "Returns a new Solvenar address for receiving payments.  If [account] is specified "
                                 "(recommended), it is added to the address book so payments received with the address "
                                 "will be credited to [account].");

    std::string strAccount;
    if (!params.empty()) strAccount = ParseAccountName(params[0]);

    // A locked wallet cannot add new keys, so the refill is skipped and the address comes from
    // what the pool still holds.
    if (!IsMainWalletLocked()) pwalletMain->TopUpKeyPool();

    CPublicKey vchPubKey;
    // When no key can be had the command ends here, before any label is written.
    if (!pwalletMain->TakeKeyFromPool(vchPubKey, false))
        throw MakeRPCError(RPC_WALLET_KEYPOOL_RAN_OUT, walleterror::KEYPOOL_RAN_OUT);
    const CDestination dest(GetKeyID(vchPubKey));
    pwalletMain->SetAddressBookEntry(dest, strAccount);
    return CBase58Address(dest).ToString();
}

CJsonValue getaccountaddress(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() != 1)
        throw std::runtime_error("getaccountaddress <account>\n"
                                 "Returns the current Solvenar address for receiving payments to this account.");

    std::string strAccount = ParseAccountName(params[0]);
    return GetAccountReceiveAddress(strAccount, false).ToString();
}

CJsonValue setaccount(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.empty() || params.size() > 2)
        throw std::runtime_error("setaccount <solvenaraddress> <account>\n"
                                 "Sets the account associated with the given address.");

    const CBase58Address address = ParseAddress(params[0]);
    // With one parameter the name stays empty and the address goes to the default account.
    std::string strAccount;
    if (params.size() > 1) strAccount = ParseAccountName(params[1]);

    const CDestination dest = address.GetDestination();
    // This has to run before the label is overwritten below, as the old account is known from that
    // label alone. An address without a label skips the step.
    if (const std::optional<std::string> oldLabel = pwalletMain->FindAddressLabel(dest)) {
        // The old account receives on a new address from now on when this was its current one.
        const std::string strOldAccount = *oldLabel;
        const CBase58Address current = GetAccountReceiveAddress(strOldAccount, false);
        // The version is compared as well as the data, because a key address and a script address
        // could carry the same 20 bytes. Example: if A is the current address of "shop" and is
        // being moved to "home", "shop" gets a new address first. Old and new names are not
        // compared, so setting "shop" again does the same.
        if (current.GetVersion() == address.GetVersion() && current.GetData() == address.GetData())
            GetAccountReceiveAddress(strOldAccount, true);
    }
    pwalletMain->SetAddressBookEntry(dest, strAccount);
    return CJsonValue();
}

CJsonValue getaccount(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() != 1)
        throw std::runtime_error("getaccount <solvenaraddress>\n"
                                 "Returns the account associated with the given address.");

    const CBase58Address address = ParseAddress(params[0]);
    // An address without a label gives an empty text, not an error, just like one labelled for the
    // default account.
    return pwalletMain->FindAddressLabel(address.GetDestination()).value_or(std::string());
}

CJsonValue getaddressesbyaccount(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() != 1)
        throw std::runtime_error("getaddressesbyaccount <account>\n"
                                 "Returns the list of addresses for the given account.");

    const std::string strAccount = ParseAccountName(params[0]);
    CJsonValue ret = CJsonValue::EmptyArray();
    // The label alone decides, with no test of ownership; an account name that is not in use gives
    // an empty array.
    for (const auto& item : pwalletMain->mapAddressBook)
        if (item.second == strAccount) ret.PushBack(CBase58Address(item.first).ToString());
    return ret;
}
