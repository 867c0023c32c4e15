/*
 * Reports node-wide state as JSON: a combined summary, the connection count and per-peer
 * statistics. The peer list is read under cs_vNodes, which the helpers here take themselves, so
 * the handlers call them without holding it for the rest of their work. Wallet figures come
 * through one global view pointer, and the summary leaves those members out while that pointer is
 * null. Peer data is first copied into plain structures and turned into JSON afterwards.
 */
#include "rpc/nodecommands.h"

#include "chain/blockindex.h"
#include "chain/chainstate.h"
#include "chain/status.h"
#include "net/netaddress.h"
#include "net/netstate.h"
#include "net/proxy.h"
#include "rpc/chaincommands.h"
#include "rpc/paramhelpers.h"
#include "rpc/walletunlocktime.h"
#include "rpc/walletview.h"
#include "util/network.h"
#include "util/strencodings.h"
#include "util/version.h"

#include <cinttypes>
#include <stdexcept>

// Starts as null, and users must test it before each use, as getinfo does.
CRPCWalletView* pRPCWalletView = nullptr;

namespace {

int64_t ConnectionCount()
{
    // The lock lasts until the return value has been computed, so the size is read from a list
    // that is not changing.
    LOCK(NetState().cs_vNodes);
    return static_cast<int64_t>(NetState().vNodes.size());
}

} // namespace

void SnapshotNodeStats(std::vector<CPeerNodeStats>& vstats)
{
    vstats.clear();
    LOCK(NetState().cs_vNodes);
    // Reserving under the same lock as the loop means the size matches the peers copied, so the
    // vector does not reallocate on the way.
    vstats.reserve(NetState().vNodes.size());
    for (const CPeerNode* pnode : NetState().vNodes) {
        CPeerNodeStats stats;
        pnode->FillStats(stats);
        vstats.push_back(stats);
    }
}

CJsonValue getinfo(const CJsonArray& params, bool fHelp)
{
    if (fHelp || !params.empty())
        throw std::runtime_error("getinfo\n"
                                 "Returns an object containing various state info.");

    CService addrProxy;
    GetNetworkProxy(NET_IPV4, addrProxy);
    // Read once, so that both wallet sections below test and use the same pointer.
    CRPCWalletView* pwallet = pRPCWalletView;

    CJsonValue obj = CJsonValue::EmptyObject();
    obj.PushMember("version", CLIENT_VERSION_NUMBER);
    obj.PushMember("protocolversion", PROTOCOL_VERSION_NUMBER);
    if (pwallet) {
        obj.PushMember("walletversion", pwallet->WalletVersion());
        obj.PushMember("balance", AmountToValue(pwallet->Balance()));
    }
    obj.PushMember("blocks", ChainState().nBestHeight);
    obj.PushMember("connections", ConnectionCount());
    // Whether a proxy is reported depends on the address being valid after the lookup above, not
    // on that call's result; otherwise the member is present but empty.
    obj.PushMember("proxy", addrProxy.IsValidAddress() ? addrProxy.ToIPPortString() : std::string());
    obj.PushMember("difficulty", GetDifficulty());
    obj.PushMember("testnet", fTestNetwork);
    if (pwallet) {
        obj.PushMember("keypoololdest", pwallet->KeyPoolOldestTime());
        obj.PushMember("keypoolsize", pwallet->KeyPoolSize());
        obj.PushMember("paytxfee", AmountToValue(pwallet->TransactionFee()));
        obj.PushMember("mininput", AmountToValue(pwallet->MinimumInput()));
        // The member appears just for an encrypted wallet, so its absence tells callers something.
        // The time has its own mutex, held only for this block, and is divided by 1000 for the
        // reply.
        if (pwallet->IsEncrypted()) {
            LOCK(cs_nWalletUnlockTime);
            obj.PushMember("unlocked_until", nWalletUnlockTime / 1000);
        }
    }
    obj.PushMember("errors", GetWarnings("statusbar"));
    return obj;
}

CJsonValue getconnectioncount(const CJsonArray& params, bool fHelp)
{
    if (fHelp || !params.empty())
        throw std::runtime_error("getconnectioncount\n"
                                 "Returns the number of connections to other nodes.");
    return ConnectionCount();
}

CJsonValue getpeerinfo(const CJsonArray& params, bool fHelp)
{
    if (fHelp || !params.empty())
        throw std::runtime_error("getpeerinfo\n"
                                 "Returns data about each connected network node.");
    std::vector<CPeerNodeStats> vstats;
    // The lock is released when this returns, so building the JSON below does not hold up other
    // users of the peer list.
    SnapshotNodeStats(vstats);

    CJsonValue result = CJsonValue::EmptyArray();
    for (const CPeerNodeStats& stats : vstats) {
        CJsonValue obj = CJsonValue::EmptyObject();
        obj.PushMember("addr", stats.strAddrText);
        // Pads to at least eight hex digits: 1 becomes "00000001", while a value needing more
        // digits is printed whole.
        obj.PushMember("services", FormatString("%08" PRIx64, stats.nServices));
        obj.PushMember("lastsend", stats.nLastSend);
        obj.PushMember("lastrecv", stats.nLastRecv);
        obj.PushMember("conntime", stats.nConnTime);
        obj.PushMember("version", stats.nVersion);
        obj.PushMember("subver", stats.strSubVer);
        obj.PushMember("inbound", stats.fInbound);
        obj.PushMember("releasetime", stats.nReleaseTime);
        obj.PushMember("startingheight", stats.nStartingHeight);
        obj.PushMember("banscore", stats.nBanScore);
        result.PushBack(std::move(obj));
    }
    return result;
}
