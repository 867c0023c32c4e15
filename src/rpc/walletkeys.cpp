#include "rpc/walletkeys.h"

#include "chain/blockindex.h"
#include "chain/chainstate.h"
#include "rpc/messages.h"
#include "script/base58.h"
#include "wallet/mainwallet.h"
#include "wallet/wallet.h"

#include <stdexcept>

namespace {

CWallet& RequireMainWallet()
{
    if (!pwalletMain) throw MakeRPCError(RPC_WALLET_ERROR, "Error: no wallet is loaded.");
    return *pwalletMain;
}

} // namespace

CJsonValue dumpprivkey(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() != 1)
        throw std::runtime_error("dumpprivkey <solvenaraddress>\n"
                                 "Reveals the private key corresponding to <solvenaraddress>.");
    const std::string& strAddress = params[0].GetStr();
    CBase58Address address;
    if (!address.SetString(strAddress))
        throw MakeRPCError(RPC_INVALID_ADDRESS_OR_KEY, "Invalid Solvenar address");
    CDestination dest = address.GetDestination();
    const CKeyID* pkeyID = std::get_if<CKeyID>(&dest);
    if (!pkeyID) throw MakeRPCError(RPC_TYPE_ERROR, "Address does not refer to a key");

    CWallet& wallet = RequireMainWallet();
    CKeySecret vchSecret;
    bool fCompressed = false;
    // Also fails while the encrypted wallet is locked.
    if (!wallet.LookupSecret(*pkeyID, vchSecret, fCompressed))
        throw MakeRPCError(RPC_WALLET_ERROR, "Private key for address " + strAddress + " is not known");
    return CBase58Secret(vchSecret, fCompressed).ToString();
}

CJsonValue importprivkey(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() < 1 || params.size() > 2)
        throw std::runtime_error("importprivkey <solvenarprivkey> [label]\n"
                                 "Adds a private key (as returned by dumpprivkey) to your wallet.");
    const std::string& strSecret = params[0].GetStr();
    std::string strLabel;
    if (params.size() > 1) strLabel = params[1].GetStr();

    CBase58Secret secret;
    if (!secret.SetString(strSecret) || !secret.IsValid())
        throw MakeRPCError(RPC_INVALID_ADDRESS_OR_KEY, "Invalid private key");
    bool fCompressed = false;
    CKey key;
    {
        CKeySecret vchSecret = secret.GetSecret(fCompressed);
        if (!key.SetSecret(vchSecret, fCompressed))
            throw MakeRPCError(RPC_INVALID_ADDRESS_OR_KEY, "Invalid private key");
    }
    const CKeyID keyID = GetKeyID(key.GetPubKey());

    CWallet& wallet = RequireMainWallet();
    LOCK2(ChainState().cs_main, wallet.cs_wallet);
    wallet.ClearBalanceCaches();
    wallet.SetAddressBookEntry(CDestination(keyID), strLabel);
    // A key already held is taken again (label and rescan) without a second record, which the
    // file would refuse. A locked encrypted wallet refuses new keys; the label stays.
    if (!wallet.HasKey(keyID)) {
        if (!wallet.AddKey(key)) throw MakeRPCError(RPC_WALLET_ERROR, "Error adding key to wallet");
        // The label was announced while the address was not yet ours: announce it again, so that
        // the window moves the row among the wallet's own addresses.
        wallet.NotifyAddressBookChanged(&wallet, CDestination(keyID), strLabel, true, CT_UPDATED);
    }

    wallet.ScanBlocksForTransactions(ChainState().pindexGenesis, true);
    wallet.ReacceptWalletTransactions();
    return CJsonValue();
}
