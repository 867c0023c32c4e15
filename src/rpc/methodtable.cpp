#include "rpc/methodtable.h"

#include "chain/blockindex.h"
#include "chain/chainoptions.h"
#include "chain/chainstate.h"
#include "chain/status.h"
#include "rpc/addresscommands.h"
#include "rpc/chaincommands.h"
#include "rpc/listunspent.h"
#include "rpc/messages.h"
#include "rpc/messagesign.h"
#include "rpc/miningcommands.h"
#include "rpc/nodecommands.h"
#include "rpc/rawtransaction.h"
#include "rpc/servercommands.h"
#include "rpc/signrawtransaction.h"
#include "rpc/walletbalances.h"
#include "rpc/walletencryptioncommands.h"
#include "rpc/walletkeys.h"
#include "rpc/walletlabels.h"
#include "rpc/walletlistings.h"
#include "rpc/walletreceived.h"
#include "rpc/walletsend.h"
#include "rpc/walletview.h"
#include "util/args.h"
#include "wallet/walletfileerror.h"

#include <atomic>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>

namespace {

// The rows in table order. A row joins the table when its handler lands; the rows still to come
// are kept in place as comments, with their safe-mode flags.
const CRPCMethod vRPCMethodRows[] = {
    //  name                      handler                 allowed in safe mode
    {"help", &help, true},
    {"stop", &stop, true},
    {"getblockcount", &getblockcount, true},
    {"getconnectioncount", &getconnectioncount, true},
    {"getpeerinfo", &getpeerinfo, true},
    {"getdifficulty", &getdifficulty, true},
    {"getnetworkhashps", &getnetworkhashps, true},
    {"getgenerate", &getgenerate, true},
    {"setgenerate", &setgenerate, true},
    {"gethashespersec", &gethashespersec, true},
    {"getinfo", &getinfo, true},
    {"getmininginfo", &getmininginfo, true},
    {"getnewaddress", &getnewaddress, true},
    {"getaccountaddress", &getaccountaddress, true},
    {"setaccount", &setaccount, true},
    {"getaccount", &getaccount, false},
    {"getaddressesbyaccount", &getaddressesbyaccount, true},
    {"sendtoaddress", &sendtoaddress, false},
    {"getreceivedbyaddress", &getreceivedbyaddress, false},
    {"getreceivedbyaccount", &getreceivedbyaccount, false},
    {"listreceivedbyaddress", &listreceivedbyaddress, false},
    {"listreceivedbyaccount", &listreceivedbyaccount, false},
    {"backupwallet", &backupwallet, true},
    {"keypoolrefill", &keypoolrefill, true},
    {"walletpassphrase", &walletpassphrase, true},
    {"walletpassphrasechange", &walletpassphrasechange, false},
    {"walletlock", &walletlock, true},
    {"encryptwallet", &encryptwallet, false},
    {"validateaddress", &validateaddress, true},
    {"getbalance", &getbalance, false},
    {"move", &movecmd, false},
    {"sendfrom", &sendfrom, false},
    {"sendmany", &sendmany, false},
    {"addmultisigaddress", &addmultisigaddress, false},
    {"getrawmempool", &getrawmempool, true},
    {"getblock", &getblock, false},
    {"getblockhash", &getblockhash, false},
    {"gettransaction", &gettransaction, false},
    {"listtransactions", &listtransactions, false},
    {"signmessage", &signmessage, false},
    {"verifymessage", &verifymessage, false},
    {"getwork", &getwork, true},
    {"getworkex", &getworkex, true},
    {"listaccounts", &listaccounts, false},
    {"settxfee", &settxfee, false},
    {"setmininput", &setmininput, false},
    {"getblocktemplate", &getblocktemplate, true},
    {"listsinceblock", &listsinceblock, false},
    {"dumpprivkey", &dumpprivkey, false},
    {"importprivkey", &importprivkey, false},
    {"listunspent", &listunspent, false},
    {"getrawtransaction", &getrawtransaction, false},
    {"createrawtransaction", &createrawtransaction, false},
    {"decoderawtransaction", &decoderawtransaction, false},
    {"signrawtransaction", &signrawtransaction, false},
    {"sendrawtransaction", &sendrawtransaction, false},
};

// The safe-mode text, as GetWarnings("rpc") last gave it. It depends on the tip, the best invalid
// work and -testsafemode (as the chain's options hold it) only, so it is asked again (under cs_main)
// only when one has changed.
class CSafeModeCache
{
public:
    std::string Get()
    {
        const bool fTestOption = ChainOptions().fTestSafeMode;
        // Read before the text is made: a change while it is made leaves the count ahead, and the
        // next call makes the text again.
        const uint64_t nChanges = TipOrInvalidWorkChangeCount();
        // The usual answer, no warning, is known without the mutex that the calls would share.
        const uint64_t nEmptyKey = EmptyKey(nChanges, fTestOption);
        if (nEmptyKnownFor.load(std::memory_order_acquire) == nEmptyKey) return std::string();
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (fValid && nChanges == nChangesSeen && fTestOption == fTestOptionSeen) return strWarning;
        }
        std::string strNew = GetWarnings("rpc");
        std::lock_guard<std::mutex> lock(mutex);
        fValid = true;
        nChangesSeen = nChanges;
        fTestOptionSeen = fTestOption;
        strWarning = strNew;
        nEmptyKnownFor.store(strNew.empty() ? nEmptyKey : 0, std::memory_order_release);
        return strNew;
    }

private:
    // Never 0, which stands for nothing known.
    static uint64_t EmptyKey(uint64_t nChanges, bool fTestOption)
    {
        return (nChanges << 2) | (fTestOption ? 2 : 0) | 1;
    }

    // The change count and option, as EmptyKey, for which the text was last found empty; 0 when
    // the last text made was not empty.
    std::atomic<uint64_t> nEmptyKnownFor{0};
    std::mutex mutex;
    bool fValid = false;          // guarded by mutex
    uint64_t nChangesSeen = 0;    // guarded by mutex
    bool fTestOptionSeen = false; // guarded by mutex
    std::string strWarning;       // guarded by mutex
};

CSafeModeCache safeModeCache;

} // namespace

const CRPCMethodTable rpcMethodTable(vRPCMethodRows, std::size(vRPCMethodRows));

CRPCMethodTable::CRPCMethodTable(const CRPCMethod* pRows, size_t nRows)
{
    for (size_t i = 0; i < nRows; i++)
        mapMethods[pRows[i].name] = &pRows[i];
}

const CRPCMethod* CRPCMethodTable::Find(const std::string& strName) const
{
    auto mi = mapMethods.find(strName);
    return mi == mapMethods.end() ? nullptr : mi->second;
}

CJsonValue CRPCMethodTable::Execute(const std::string& strMethod, const CJsonArray& params) const
{
    const CRPCMethod* pmethod = Find(strMethod);
    if (!pmethod) throw MakeRPCError(RPC_METHOD_NOT_FOUND, "Method not found");

    std::string strWarning = safeModeCache.Get();
    if (!strWarning.empty() && !GetArgBool("-disablesafemode") && !pmethod->allowedInSafeMode)
        throw MakeRPCError(RPC_FORBIDDEN_BY_SAFE_MODE, "Safe mode: " + strWarning);

    try {
        LOCK(ChainState().cs_main);
        std::optional<CScopedLock> lockWallet;
        if (pRPCWalletView) lockWallet.emplace(pRPCWalletView->WalletLock(), "cs_wallet", __FILE__, __LINE__);
        return pmethod->handler(params, false);
    } catch (const CWalletFileWriteError& e) {
        // The caller reads what failed in words, not the name of a function.
        throw MakeRPCError(RPC_WALLET_ERROR, "Error: " + e.UserText());
    } catch (const std::runtime_error& e) {
        throw MakeRPCError(RPC_MISC_ERROR, e.what());
    } catch (const DbException& e) {
        throw MakeRPCError(RPC_DATABASE_ERROR,
                           "Error: a database file could not be used: " + DescribeStorageError(e.get_errno()));
    }
}

std::string CRPCMethodTable::Help(const std::string& strCommand) const
{
    std::string strRet;
    std::set<RPCHandler> setDone;
    for (const auto& item : mapMethods) {
        const std::string& strName = item.first;
        if (!strCommand.empty() && strName != strCommand) continue;
        RPCHandler handler = item.second->handler;
        if (!setDone.insert(handler).second) continue;
        try {
            handler(CJsonArray(), true);
        } catch (const std::runtime_error& e) {
            std::string strHelp = e.what();
            if (strCommand.empty()) strHelp = strHelp.substr(0, strHelp.find('\n'));
            strRet += strHelp + "\n";
        }
    }
    if (strRet.empty()) strRet = "help: unknown command: " + strCommand + "\n";
    strRet.pop_back();
    return strRet;
}

CJsonValue ExecuteOneRequest(const CJsonValue& valRequest)
{
    CRPCRequest request;
    try {
        request.Parse(valRequest);
        CJsonValue result = rpcMethodTable.Execute(request.method, request.params);
        // The copy of the parameters may carry a passphrase (the batch's own texts are wiped by
        // whoever parsed it).
        WipeJsonTexts(request.params);
        return MakeRPCReply(result, CJsonValue(), request.id);
    } catch (const CJsonValue& error) {
        WipeJsonTexts(request.params);
        return MakeRPCReply(CJsonValue(), error, request.id);
    } catch (const std::exception& e) {
        WipeJsonTexts(request.params);
        return MakeRPCReply(CJsonValue(), MakeRPCError(RPC_PARSE_ERROR, e.what()), request.id);
    }
}

std::string ExecuteRequestBatch(const CJsonArray& vRequests)
{
    CJsonValue replies = CJsonValue::EmptyArray();
    for (const CJsonValue& valRequest : vRequests)
        replies.PushBack(ExecuteOneRequest(valRequest));
    return FormatReplyText(replies);
}
