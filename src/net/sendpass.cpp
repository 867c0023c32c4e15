/*
 * Moves a peer's queued addresses, inventory and due requests into its send buffer. RunSendPass
 * enters with the peer's cs_vSend held, tries cs_main and then calls the helpers in a fixed order.
 * The daily address rebroadcast walks the whole peer list, so a pass for one peer can queue
 * addresses on others. The address and inventory helpers hold the queue's own lock just while they
 * collect, and build the messages after releasing it.
 */
#include "net/sendpass.h"

#include "chain/blockindex.h"
#include "chain/chainstate.h"
#include "chain/status.h"
#include "chain/txdb.h"
#include "chain/walletregistry.h"
#include "crypto/hash.h"
#include "net/blocksync.h"
#include "net/localaddress.h"
#include "net/netoptions.h"
#include "net/netstate.h"
#include "net/peernode.h"
#include "net/relay.h"
#include "util/log.h"
#include "util/random.h"
#include "util/sync.h"
#include "util/time.h"

#include <atomic>
#include <vector>

namespace {

// Seconds without a send after which an idle peer gets a "ping".
constexpr int64_t KEEPALIVE_SECONDS = 30 * 60;
// Seconds between two rebroadcasts of this node's own address to every peer.
constexpr int64_t ADDRESS_REBROADCAST_SECONDS = 24 * 60 * 60;

void SendKeepAlive(CPeerNode* pto) EXCLUSIVE_LOCKS_REQUIRED(pto->cs_vSend)
{
    const int64_t nLastSend = pto->nLastSend;
    // Zero means nothing has been sent yet. Exactly 1800 seconds of quiet is still too soon, 1801
    // is enough; bytes waiting in vSend are traffic already, so no ping is added to them.
    if (nLastSend == 0 || GetUnixTime() - nLastSend <= KEEPALIVE_SECONDS || !pto->vSend.empty()) return;
    // Above protocol version 60000 a ping carries an eight-byte nonce; older peers get it without
    // a payload.
    if (pto->nVersion > 60000)
        pto->SendMessage("ping", uint64_t(0));
    else
        pto->SendMessage("ping");
}

// Once a day: every peer may be told every address again, and gets this node's best address.
void RebroadcastOwnAddress()
{
    if (IsInitialSync() || GetUnixTime() - NetState().nLastAddrRebroadcast <= ADDRESS_REBROADCAST_SECONDS) return;
    {
        LOCK(NetState().cs_vNodes);
        for (CPeerNode* pnode : NetState().vNodes) {
            // Zero means no rebroadcast has happened yet, so the first run leaves the seen sets
            // alone. Later runs clear them, or SendQueuedAddresses would drop an address the peer
            // was told before.
            if (NetState().nLastAddrRebroadcast != 0) {
                LOCK(pnode->cs_addrQueue);
                pnode->setAddrSeen.clear();
            }
            if (!NetState().fListenDisabled) {
                CPeerAddress addr = GetLocalPeerAddress(&pnode->addrPeer);
                if (addr.IsPubliclyRoutable()) pnode->QueueAddress(addr);
            }
        }
    }
    NetState().nLastAddrRebroadcast = GetUnixTime();
}

void SendQueuedAddresses(CPeerNode* pto)
{
    std::vector<CPeerAddress> vAddr;
    {
        LOCK(pto->cs_addrQueue);
        vAddr.reserve(pto->vAddrQueued.size());
        for (const CPeerAddress& addr : pto->vAddrQueued) {
            if (pto->setAddrSeen.insert(addr)) vAddr.push_back(addr);
        }
        pto->vAddrQueued.clear();
    }
    // With 2500 addresses the slices are 0-1000, 1000-2000 and 2000-2500; an empty list sends
    // nothing.
    for (size_t nStart = 0; nStart < vAddr.size(); nStart += MAX_SENT_BATCH) {
        const size_t nEnd = std::min(vAddr.size(), nStart + MAX_SENT_BATCH);
        pto->SendMessage("addr", std::vector<CPeerAddress>(vAddr.begin() + nStart, vAddr.begin() + nEnd));
    }
}

void SendQueuedInventory(CPeerNode* pto, bool fTrickle)
{
    std::vector<CInv> vInv;
    {
        LOCK(pto->cs_inventory);
        std::vector<CInv> vWait;
        for (const CInv& inv : pto->vInvQueued) {
            if (pto->setInvSeen.contains(inv)) continue;
            // A waiting transaction must stay out of setInvSeen: once marked there, the next pass
            // would drop it unannounced.
            if (inv.nType == INV_TYPE_TX && !fTrickle && TransactionWaitsForTrickle(inv.hashItem)) {
                vWait.push_back(inv);
                continue;
            }
            if (pto->setInvSeen.insert(inv)) vInv.push_back(inv);
        }
        pto->vInvQueued.swap(vWait);
    }
    for (size_t nStart = 0; nStart < vInv.size(); nStart += MAX_SENT_BATCH) {
        const size_t nEnd = std::min(vInv.size(), nStart + MAX_SENT_BATCH);
        pto->SendMessage("inv", std::vector<CInv>(vInv.begin() + nStart, vInv.begin() + nEnd));
    }
}

void SendDueRequests(CPeerNode* pto) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main)
{
    // Request times are kept in microseconds, hence the factor.
    const int64_t nNow = GetUnixTime() * 1000000;
    if (pto->mapInvRequestTimes.empty() || pto->mapInvRequestTimes.begin()->first > nNow) return;
    const bool fDebugNet = fDebugMode || NetOptions().fDebugNet;
    std::vector<CInv> vGetData;
    // One handle serves every due request of the pass.
    CTxDB txdb("r");
    while (!pto->mapInvRequestTimes.empty() && pto->mapInvRequestTimes.begin()->first <= nNow) {
        // A copy, because the map entry is erased before inv is used for the last time.
        const CInv inv = pto->mapInvRequestTimes.begin()->second;
        if (!HaveInventoryItem(txdb, inv)) {
            if (fDebugNet) WriteDebugLog("sending getdata: %s\n", inv.ToText().c_str());
            vGetData.push_back(inv);
            if (vGetData.size() >= MAX_SENT_BATCH) {
                pto->SendMessage("getdata", vGetData);
                vGetData.clear();
            }
            NetState().mapInvAskTime.Set(inv, nNow);
        }
        // The entry leaves the schedule whether it was requested or found present; otherwise the
        // loop would meet it again at once.
        pto->mapInvRequestTimes.erase(pto->mapInvRequestTimes.begin());
        pto->setInvScheduled.erase(inv);
    }
    if (!vGetData.empty()) pto->SendMessage("getdata", vGetData);
}

} // namespace

bool TransactionWaitsForTrickle(const uint256& hashTx)
{
    const uint256 hashSalted = hashTx ^ NetState().hashTxTrickleSalt;
    const uint256 hash = DoubleSha256(hashSalted.begin(), hashSalted.end());
    // The two lowest bits decide: a first byte of 0x04 goes on to the wallet test, while 0x05,
    // 0x06 and 0x07 wait.
    if ((*hash.begin() & 3) != 0) return true;
    return WalletsSentTransaction(hashTx);
}

bool RunSendPass(CPeerNode* pto, bool fTrickle)
{
    // Skipping loses nothing, as the queues stay filled for a later pass.
    if (!TRY_LOCK(ChainState().cs_main)) return true;
    ADOPT_LOCK(ChainState().cs_main, lockMain);
    if (pto->nVersion == 0) return true;

    SendKeepAlive(pto);
    WalletsResendTransactions();
    // Comes before the address step, so that an address queued here can leave in the same pass if
    // this is the trickle peer.
    RebroadcastOwnAddress();
    if (fTrickle) SendQueuedAddresses(pto);
    SendQueuedInventory(pto, fTrickle);
    SendDueRequests(pto);
    AskPeerForBlocksIfStalled(pto);
    return true;
}
