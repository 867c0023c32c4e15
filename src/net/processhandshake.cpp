// "version", "verack", "ping", and the order messages "checkorder" and "reply".
#include "net/messagehandlers.h"

#include "chain/blockindex.h"
#include "chain/chainstate.h"
#include "chain/merkletx.h"
#include "chain/status.h"
#include "chain/walletregistry.h"
#include "net/addrman.h"
#include "net/blocksync.h"
#include "net/localaddress.h"
#include "net/netoptions.h"
#include "net/netstate.h"
#include "net/peernode.h"
#include "net/timedata.h"
#include "script/script.h"
#include "util/log.h"
#include "util/time.h"
#include "util/version.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// Peers below this version are refused.
constexpr int MIN_PEER_PROTOCOL_VERSION = 209;
// The first version whose address records carry their time.
constexpr int ADDRESS_TIME_VERSION = 31402;
// Most peer addresses that get an order key; a peer beyond it is refused one.
constexpr size_t MAX_ORDER_KEYS = 1000;

// The order of a "checkorder", a wallet transaction in the form of the wallet file's "tx" record:
// the transaction with its block link, the transactions sent along with it, the named values, the
// order form, two times and two flag bytes. Throws the stream failure when the message ends early.
void ReadOrder(CDataStream& vMsg)
{
    CMerkleBranchTx tx;
    std::vector<CMerkleBranchTx> vtxSupporting;
    std::map<std::string, std::string> mapValues;
    std::vector<std::pair<std::string, std::string>> vOrderEntries;
    uint32_t fTimeFromCreation, nReceivedTime;
    char fFromSender, fAnySpent;
    vMsg >> tx >> vtxSupporting >> mapValues >> vOrderEntries >> fTimeFromCreation >> nReceivedTime >>
        fFromSender >> fAnySpent;
}

} // namespace

MessageOutcome ProcessVersionMessage(CPeerNode* pfrom, CDataStream& vMsg)
{
    if (pfrom->nVersion != 0) {
        pfrom->RecordMisbehavior(1);
        return MessageOutcome::Refused;
    }

    int nVersion;
    uint64_t nServices;
    int64_t nTime;
    CPeerAddress addrMe;
    vMsg >> nVersion >> nServices >> nTime >> addrMe;
    if (nVersion < MIN_PEER_PROTOCOL_VERSION) {
        WriteDebugLog("partner %s using obsolete version %i; disconnecting\n", pfrom->addrPeer.ToText().c_str(),
                      nVersion);
        pfrom->fDisconnectRequested = true;
        return MessageOutcome::Refused;
    }
    if (nVersion == 10300) nVersion = 300;

    CPeerAddress addrFrom;
    uint64_t nNonce = 1;
    std::string strSubVer;
    int nStartingHeight = -1;
    if (!vMsg.empty()) vMsg >> addrFrom >> nNonce;
    if (!vMsg.empty()) vMsg >> strSubVer;
    if (!vMsg.empty()) vMsg >> nStartingHeight;

    pfrom->nVersion = nVersion;
    pfrom->nServices = nServices;
    pfrom->SetSubVersion(strSubVer);
    pfrom->nStartingHeight = nStartingHeight;

    if (pfrom->fInbound && addrMe.IsPubliclyRoutable()) {
        {
            LOCK(pfrom->cs_addrQueue);
            pfrom->addrSeenAsLocal = addrMe;
        }
        ConfirmLocalAddress(addrMe);
    }

    if (nNonce == NetState().nVersionNonce && nNonce > 1) {
        WriteDebugLog("connected to self at %s, disconnecting\n", pfrom->addrPeer.ToText().c_str());
        pfrom->fDisconnectRequested = true;
        return MessageOutcome::DoneEarly;
    }

    if (pfrom->fInbound) pfrom->SendVersion();
    pfrom->fLightClient = (nServices & 1) == 0;
    AddTimeSample(pfrom->addrPeer, nTime);

    pfrom->SendMessage("verack");
    {
        LOCK(pfrom->cs_vSend);
        pfrom->vSend.SetVersion(std::min(nVersion, PROTOCOL_VERSION_NUMBER));
    }

    if (!pfrom->fInbound) {
        if (!NetState().fListenDisabled && !IsInitialSync()) {
            CPeerAddress addr = GetLocalPeerAddress(&pfrom->addrPeer);
            if (addr.IsPubliclyRoutable()) pfrom->QueueAddress(addr);
        }
        if (pfrom->fOneShot || nVersion >= ADDRESS_TIME_VERSION || NetState().addrManager.GetCount() < 1000) {
            pfrom->SendMessage("getaddr");
            pfrom->fAskedForAddrs = true;
        }
        NetState().addrManager.RecordSuccess(pfrom->addrPeer, GetNetworkTime());
    } else if (static_cast<const CNetAddr&>(addrFrom) == static_cast<const CNetAddr&>(pfrom->addrPeer)) {
        NetState().addrManager.AddAddress(addrFrom, addrFrom, 0);
        NetState().addrManager.RecordSuccess(addrFrom, GetNetworkTime());
    }

    if (!pfrom->fLightClient && !pfrom->fOneShot && nVersion != 60000 && nVersion != 60001) {
        bool fLonePeer;
        {
            LOCK(NetState().cs_vNodes);
            fLonePeer = NetState().vNodes.size() <= 1;
        }
        if (NetState().nInitialGetBlocksCount <= 0 || fLonePeer) {
            NetState().nInitialGetBlocksCount++;
            AskPeerForBlocks(pfrom);
        }
    }

    pfrom->fVersionDone = true;
    // A later peer that has more blocks is asked at once when the one asked before does not
    // deliver; otherwise the sending pass asks it if that one stalls.
    if (pfrom->nBlocksAskedOrder == 0 && PeerShowsMoreBlocks(pfrom) && !BlockDownloadIsDelivering())
        AskPeerForBlocks(pfrom);
    WriteDebugLog("receive version message: version %d, blocks=%d, us=%s, them=%s, peer=%s\n", nVersion,
                  nStartingHeight, addrMe.ToText().c_str(), addrFrom.ToText().c_str(),
                  pfrom->addrPeer.ToText().c_str());
    ChainState().cPeerHeightFilter.input(nStartingHeight);
    return MessageOutcome::Done;
}

MessageOutcome ProcessVerackMessage(CPeerNode* pfrom, CDataStream&)
{
    pfrom->vRecv.SetVersion(std::min(static_cast<int>(pfrom->nVersion), PROTOCOL_VERSION_NUMBER));
    return MessageOutcome::Done;
}

MessageOutcome ProcessPingMessage(CPeerNode* pfrom, CDataStream& vMsg)
{
    if (pfrom->nVersion > 60000) {
        uint64_t nNonce = 0;
        vMsg >> nNonce;
        pfrom->SendMessage("pong", nNonce);
    }
    return MessageOutcome::Done;
}

MessageOutcome ProcessCheckOrderMessage(CPeerNode* pfrom, CDataStream& vMsg)
{
    uint256 hashReply;
    vMsg >> hashReply;
    const auto refuse = [&] {
        pfrom->SendMessage("reply", hashReply, int32_t(2), std::string());
        return MessageOutcome::DoneEarly;
    };
    if (!NetOptions().fAllowReceiveByIP) return refuse();

    // The order is read, so that a message cut short fails as one, but not used.
    ReadOrder(vMsg);
    auto mi = NetState().mapOrderKeyByAddress.find(pfrom->addrPeer);
    if (mi == NetState().mapOrderKeyByAddress.end()) {
        // A key is given out for good: one per peer address, and no more addresses than the map's
        // bound, so that peers cannot drain the key pool. Without a key there is no script to
        // offer, and an empty key would make coins sent to it unspendable.
        CWalletInterface* pwallet = GetMainWallet();
        std::vector<unsigned char> vchPubKey;
        if (NetState().mapOrderKeyByAddress.size() >= MAX_ORDER_KEYS || !pwallet || !pwallet->TakeKeyFromPool(vchPubKey, true) ||
            vchPubKey.empty())
            return refuse();
        mi = NetState().mapOrderKeyByAddress.emplace(pfrom->addrPeer, vchPubKey).first;
    }

    CScript scriptPubKey;
    scriptPubKey << mi->second;
    scriptPubKey << OP_CHECKSIG;
    pfrom->SendMessage("reply", hashReply, int32_t(0),
                       static_cast<const std::vector<unsigned char>&>(scriptPubKey));
    return MessageOutcome::Done;
}

MessageOutcome ProcessReplyMessage(CPeerNode* pfrom, CDataStream& vMsg)
{
    uint256 hashReply;
    vMsg >> hashReply;
    CPendingRequest request;
    bool fFound = false;
    {
        LOCK(pfrom->cs_mapRequests);
        auto mi = pfrom->mapRequests.find(hashReply);
        if (mi != pfrom->mapRequests.end()) {
            request = mi->second;
            pfrom->mapRequests.erase(mi);
            fFound = true;
        }
    }
    if (fFound && request.fnComplete) request.fnComplete(request.pArgument, vMsg);
    return MessageOutcome::Done;
}
