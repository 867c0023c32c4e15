// "inv", "getdata", "getblocks" and "getheaders": announcements, requests and the chain a peer
// asks to be told about.
#include "net/messagehandlers.h"
#include "net/processmessage.h"

#include "chain/blockfile.h"
#include "chain/blockindex.h"
#include "chain/chainlocator.h"
#include "chain/chainstate.h"
#include "chain/orphanblocks.h"
#include "chain/txdb.h"
#include "chain/walletregistry.h"
#include "net/peernode.h"
#include "net/relay.h"
#include "util/log.h"
#include "util/shutdown.h"

#include <memory>
#include <utility>
#include <vector>

namespace {

// Most blocks one "getblocks" answer announces, and most headers one "headers" answer holds.
constexpr int MAX_GETBLOCKS_ANSWER = 500;
constexpr int MAX_HEADERS_ANSWER = 2000;

// Bytes waiting in the peer's send buffer.
size_t SendBufferSize(CPeerNode* pnode)
{
    LOCK(pnode->cs_vSend);
    return pnode->vSend.size();
}

// The protocol version the peer's messages are written in.
int SendStreamVersion(CPeerNode* pnode)
{
    // The version handshake can change this value, so a block's size is measured with the current
    // one, to match the bytes that will be queued.
    LOCK(pnode->cs_vSend);
    return pnode->vSend.GetVersion();
}

// Whether a message of nPayloadSize bytes fits into the send buffer now: it fits when the buffer
// is empty (so that an answer larger than the limit still goes out alone) or stays within the
// limit with it.
bool SendBufferHasRoom(CPeerNode* pnode, size_t nPayloadSize)
{
    const size_t nQueued = SendBufferSize(pnode);
    // With 1000 bytes queued and a payload of 500, the sum is 1524: a limit of 1524 lets it
    // through, 1523 makes it wait.
    return nQueued == 0 || nQueued + 24 + nPayloadSize <= GetSendBufferLimit();
}

// The first locator block on the main chain (the genesis entry when there is none).
const CBlockIndexEntry* FindForkPoint(const CChainLocator& locator) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main)
{
    for (const uint256& hash : locator.vHave) {
        CBlockIndexEntry* pindex = ChainState().mapBlockIndex.Find(hash);
        // The tip has no pnext although it is on the main chain, hence the second test. The first
        // match wins, so the locator's order decides the fork point.
        if (pindex && (pindex->pnext || pindex == ChainState().pindexTip)) return pindex;
    }
    return ChainState().pindexGenesis;
}

// Serves one entry; false when it has to wait for room in the send buffer.
bool ServeGetDataEntry(CPeerNode* pfrom, const CInv& inv)
    EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main, pfrom->cs_vRecv)
{
    if (inv.nType == INV_TYPE_BLOCK) {
        CBlockIndexEntry* pindex = ChainState().mapBlockIndex.Find(inv.hashItem);
        // True means the entry is finished, not that something was sent: an unknown or unreadable
        // block is dropped without an answer, so that it cannot hold up the entries behind it.
        if (pindex == nullptr) return true;
        std::shared_ptr<CBlock> pblock = std::move(pfrom->pblockGetDataPending);
        // A block that had to wait earlier is reused if it is the one wanted now, which saves
        // reading it from disk on every attempt. A different one is discarded.
        if (!pblock || pblock->GetHash() != inv.hashItem) {
            pblock = std::make_shared<CBlock>();
            if (!ReadBlockFromDisk(*pblock, pindex)) {
                WriteDebugLog("ProcessGetData() : cannot read block %s, not sent\n",
                              inv.hashItem.ToHexPrefix(20).c_str());
                return true;
            }
        }
        if (!SendBufferHasRoom(pfrom, SerializedSize(*pblock, SERIAL_NETWORK, SendStreamVersion(pfrom)))) {
            pfrom->pblockGetDataPending = std::move(pblock);
            return false;
        }
        pfrom->SendMessage("block", *pblock);
        // The peer has now fetched the last block of a full "getblocks" answer. Announcing the
        // best block tells it that there is more chain to ask for; clearing the mark keeps this to
        // one announcement per full answer.
        if (inv.hashItem == pfrom->hashGetBlocksContinue) {
            pfrom->SendMessage("inv", std::vector<CInv>{CInv(INV_TYPE_BLOCK, ChainState().hashBestChain)});
            pfrom->hashGetBlocksContinue.SetNull();
        }
    } else if (inv.nType == INV_TYPE_TX) {
        CDataStream payload(SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
        // Transactions are served only from the relayed messages; one not found there gets no
        // answer.
        if (!FindRelayedMessage(inv, payload)) return true;
        if (!SendBufferHasRoom(pfrom, payload.size())) return false;
        pfrom->StartMessage(inv.GetCommand());
        // The payload is already serialized, so its bytes go in raw between the start and the end
        // of the message.
        pfrom->vSend.write(payload.data(), static_cast<std::ptrdiff_t>(payload.size()));
        pfrom->FinishMessage();
    }
    return true;
}

} // namespace

void ServePendingGetData(CPeerNode* pfrom)
{
    while (!pfrom->vGetDataPending.empty()) {
        if (fShuttingDown || pfrom->nGetDataServedInPass >= MAX_GETDATA_SERVED_PER_PASS) return;
        const CInv inv = pfrom->vGetDataPending.front();
        // An entry that has to wait stays at the front, so the order of the requests is kept and
        // the next call resumes with it.
        if (!ServeGetDataEntry(pfrom, inv)) return;
        // Entries dropped without an answer count too, so a long list of unknown hashes also uses
        // up the pass.
        pfrom->nGetDataServedInPass++;
        CountRequestInWallets(inv.hashItem);
        pfrom->vGetDataPending.pop_front();
    }
}

MessageOutcome ProcessInvMessage(CPeerNode* pfrom, CDataStream& vMsg)
{
    std::vector<CInv> vInv;
    vMsg >> vInv;
    if (vInv.size() > MAX_INV_ENTRIES) {
        pfrom->RecordMisbehavior(20);
        pfrom->LogFault("ERROR: message inv size() = %d\n", static_cast<int>(vInv.size()));
        return MessageOutcome::Refused;
    }

    CCarriedEntries& carried = pfrom->carried;
    carried.Clear();
    carried.kind = CCarriedEntries::Kind::Inv;
    // The size serves as "no block", as no index ever equals it. For tx, block, block, tx the
    // search from the end gives 2; for three transactions the value stays 3.
    carried.nLastBlock = vInv.size();
    for (size_t i = vInv.size(); i-- > 0;) {
        if (vInv[i].nType == INV_TYPE_BLOCK) {
            carried.nLastBlock = i;
            break;
        }
    }
    // Moved only after the scan above, because vInv can no longer be relied on afterwards.
    carried.vInv = std::move(vInv);
    // Its entries count instead of the message itself, so that a full message fits into a pass.
    if (!carried.vInv.empty()) pfrom->nEntriesLeftInPass++;
    return ContinueInvEntries(pfrom);
}

MessageOutcome ContinueInvEntries(CPeerNode* pfrom)
{
    CCarriedEntries& carried = pfrom->carried;
    const std::vector<CInv>& vInv = carried.vInv;
    CTxDB txdb("r");
    for (; carried.nNext < vInv.size() && pfrom->nEntriesLeftInPass > 0; carried.nNext++) {
        // The index counts within the whole message, not within this turn, so the comparison with
        // nLastBlock still holds when the message is spread over several turns.
        const size_t i = carried.nNext;
        const CInv& inv = vInv[i];
        if (fShuttingDown) return MessageOutcome::DoneEarly;
        pfrom->nEntriesLeftInPass--;
        pfrom->AddKnownInventory(inv);
        const bool fHave = HaveInventoryItem(txdb, inv);
        if (fDebugMode)
            WriteDebugLog("  got inventory: %s  %s\n", InventoryText(inv).c_str(), fHave ? "have" : "new");
        // A new item is requested. A known orphan leads to a request for the blocks between our
        // tip and the root of its orphan chain. Otherwise only the last block of the message
        // prompts a request to continue from it, so a message of 500 known blocks causes one
        // "getblocks" and not 500.
        if (!fHave) {
            pfrom->RequestItem(inv);
        } else if (inv.nType == INV_TYPE_BLOCK && ChainState().orphanBlocks.Has(inv.hashItem)) {
            pfrom->SendGetBlocks(ChainState().pindexTip, FindOrphanChainRoot(ChainState().orphanBlocks.Get(inv.hashItem)));
        } else if (i == carried.nLastBlock) {
            if (CBlockIndexEntry* pindex = ChainState().mapBlockIndex.Find(inv.hashItem))
                pfrom->SendGetBlocks(pindex, uint256());
            if (fDebugMode) WriteDebugLog("force request: %s\n", inv.ToText().c_str());
        }
        CountRequestInWallets(inv.hashItem);
    }
    // The rest waits for the peer's next turn.
    if (carried.nNext == vInv.size()) carried.Clear();
    return MessageOutcome::Done;
}

MessageOutcome ProcessGetDataMessage(CPeerNode* pfrom, CDataStream& vMsg)
{
    std::vector<CInv> vInv;
    vMsg >> vInv;
    if (vInv.size() > MAX_INV_ENTRIES) {
        pfrom->RecordMisbehavior(20);
        pfrom->LogFault("ERROR: message getdata size() = %d\n", static_cast<int>(vInv.size()));
        return MessageOutcome::Refused;
    }
    if (NetDebugLogging() || vInv.size() != 1)
        WriteDebugLog("received getdata (%d invsz)\n", static_cast<int>(vInv.size()));
    for (const CInv& inv : vInv) {
        if (NetDebugLogging() || vInv.size() == 1)
            WriteDebugLog("received getdata for: %s\n", InventoryText(inv).c_str());
        // Appended behind whatever is still waiting from earlier messages, so older requests are
        // served first. What the call below cannot serve stays queued.
        pfrom->vGetDataPending.push_back(inv);
    }
    ServePendingGetData(pfrom);
    if (fShuttingDown) return MessageOutcome::DoneEarly;
    return MessageOutcome::Done;
}

MessageOutcome ProcessGetBlocksMessage(CPeerNode* pfrom, CDataStream& vMsg)
{
    CChainLocator locator;
    uint256 hashStop;
    vMsg >> locator >> hashStop;

    const CBlockIndexEntry* pindexFork = FindForkPoint(locator);
    // The answer starts after the fork point. If that is our tip, pindex is null and nothing is
    // announced.
    const CBlockIndexEntry* pindex = pindexFork ? pindexFork->pnext : nullptr;
    WriteDebugLog("getblocks %d to %s limit %d\n", pindex ? pindex->nHeight : -1, hashStop.ToHexPrefix(20).c_str(),
                  MAX_GETBLOCKS_ANSWER);
    int nLimit = MAX_GETBLOCKS_ANSWER;
    for (; pindex; pindex = pindex->pnext) {
        // Tested before queueing, so the stop block itself is not announced; "getheaders" does
        // include it.
        if (pindex->GetBlockHash() == hashStop) {
            WriteDebugLog("  getblocks stopping at %d %s\n", pindex->nHeight,
                          pindex->GetBlockHash().ToHexPrefix(20).c_str());
            break;
        }
        pfrom->QueueInventory(CInv(INV_TYPE_BLOCK, pindex->GetBlockHash()));
        if (--nLimit <= 0) {
            WriteDebugLog("  getblocks stopping at limit %d %s\n", pindex->nHeight,
                          pindex->GetBlockHash().ToHexPrefix(20).c_str());
            // With the fork at height 1000, blocks 1001 to 1500 are announced and 1500 is
            // remembered here. ServeGetDataEntry looks for this hash when the peer fetches the
            // block. A shorter answer leaves the mark as it was.
            pfrom->hashGetBlocksContinue = pindex->GetBlockHash();
            break;
        }
    }
    return MessageOutcome::Done;
}

MessageOutcome ProcessGetHeadersMessage(CPeerNode* pfrom, CDataStream& vMsg)
{
    CChainLocator locator;
    uint256 hashStop;
    vMsg >> locator >> hashStop;

    const CBlockIndexEntry* pindex;
    // An empty locator asks for the single header named by hashStop: the walk starts at that
    // block, and the stop test ends it after one entry.
    if (locator.IsNull()) {
        pindex = ChainState().mapBlockIndex.Find(hashStop);
        if (pindex == nullptr) return MessageOutcome::DoneEarly;
    } else {
        const CBlockIndexEntry* pindexFork = FindForkPoint(locator);
        pindex = pindexFork ? pindexFork->pnext : nullptr;
    }
    WriteDebugLog("getheaders %d to %s\n", pindex ? pindex->nHeight : -1, hashStop.ToHexPrefix(20).c_str());

    std::vector<CBlock> vHeaders;
    int nLimit = MAX_HEADERS_ANSWER;
    for (; pindex; pindex = pindex->pnext) {
        CBlock header;
        header.nVersion = pindex->nVersion;
        // The first block has no predecessor, so its hashPrevBlock keeps its initial value.
        if (pindex->pprev) header.hashPrevBlock = pindex->pprev->GetBlockHash();
        header.hashMerkleRoot = pindex->hashMerkleRoot;
        header.nTime = pindex->nTime;
        header.nBits = pindex->nBits;
        header.nNonce = pindex->nNonce;
        vHeaders.push_back(header);
        // Tested after the push, so the stop block is part of the answer. With the fork at 1000
        // and no stop reached, headers 1001 to 3000 are sent.
        if (--nLimit <= 0 || pindex->GetBlockHash() == hashStop) break;
    }
    // Sent even when the list is empty, so a peer already at our tip still gets a reply.
    pfrom->SendMessage("headers", vHeaders);
    return MessageOutcome::Done;
}
