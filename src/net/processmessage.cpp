/*
 * Dispatches one received message: the command name selects a handler, and the handler's
 * MessageOutcome becomes the bool the caller sees. "version" is tested on its own because it is
 * the one command accepted while the peer's nVersion is 0; the rest go through a lookup table.
 * ContinueCarriedEntries is a second way in, which resumes an "addr" or "inv" left unfinished,
 * chosen by the kind stored in the peer.
 */
#include "net/processmessage.h"

#include "net/messagehandlers.h"
#include "net/localaddress.h"
#include "net/netoptions.h"
#include "net/peernode.h"
#include "util/log.h"
#include "util/random.h"

#include <map>

namespace {

typedef MessageOutcome (*MessageHandler)(CPeerNode*, CDataStream&);

// Every command but "version", in the order the dispatcher tests them.
const std::map<std::string, MessageHandler>& HandlersAfterVersion()
{
    static const std::map<std::string, MessageHandler> mapHandlers = {
        {"verack", ProcessVerackMessage},     {"addr", ProcessAddrMessage},
        {"inv", ProcessInvMessage},           {"getdata", ProcessGetDataMessage},
        {"getblocks", ProcessGetBlocksMessage}, {"getheaders", ProcessGetHeadersMessage},
        {"tx", ProcessTxMessage},             {"block", ProcessBlockMessage},
        {"getaddr", ProcessGetAddrMessage},   {"checkorder", ProcessCheckOrderMessage},
        {"reply", ProcessReplyMessage},       {"ping", ProcessPingMessage},
    };
    return mapHandlers;
}

// The commands after which a peer this node connected to counts as alive.
bool ShowsPeerAlive(const std::string& strCommand)
{
    return strCommand == "version" || strCommand == "addr" || strCommand == "inv" || strCommand == "getdata" ||
           strCommand == "ping";
}

} // namespace

std::string InventoryText(const CInv& inv)
{
    // The type is checked first because ToText throws for anything but a transaction or a block;
    // an entry of another type still gives a printable text this way.
    if (inv.HasKnownType()) return inv.ToText();
    return "ERROR " + inv.hashItem.ToHexPrefix(20);
}

bool NetDebugLogging()
{
    return fDebugMode || NetOptions().fDebugNet;
}

bool ProcessMessage(CPeerNode* pfrom, const std::string& strCommand, CDataStream& vRecv)
{
    RandAddSeed();
    if (fDebugMode) WriteDebugLog("received: %s (%d bytes)\n", strCommand.c_str(), static_cast<int>(vRecv.size()));
    // With the option at 10, a draw of 0 among 0 to 9 drops about one message in ten. The drop
    // returns true, so the caller sees it as handled.
    if (NetOptions().nDropMessagesTest &&
        GetRandomUint64Below(static_cast<uint64_t>(*NetOptions().nDropMessagesTest)) == 0) {
        WriteDebugLog("dropmessagestest DROPPING RECV MESSAGE\n");
        return true;
    }

    MessageOutcome outcome;
    if (strCommand == "version") {
        outcome = ProcessVersionMessage(pfrom, vRecv);
    } else if (pfrom->nVersion == 0) {
        pfrom->RecordMisbehavior(1);
        return false;
    } else {
        auto mi = HandlersAfterVersion().find(strCommand);
        // An unknown command is ignored without a misbehavior point, unlike a known one sent
        // before "version".
        if (mi == HandlersAfterVersion().end()) return true;
        outcome = mi->second(pfrom, vRecv);
    }
    if (outcome == MessageOutcome::Refused) return false;
    if (outcome == MessageOutcome::DoneEarly) return true;

    // Reached only when the handler ran to its normal end; messages that were dropped, unknown,
    // refused or done early leave the address record alone.
    if (pfrom->fOutboundNode && ShowsPeerAlive(strCommand)) RecordAddressConnected(pfrom->addrPeer);
    return true;
}

void ContinueCarriedEntries(CPeerNode* pfrom)
{
    switch (pfrom->carried.kind) {
    case CCarriedEntries::Kind::Addr:
        ContinueAddrEntries(pfrom);
        break;
    case CCarriedEntries::Kind::Inv:
        ContinueInvEntries(pfrom);
        break;
    case CCarriedEntries::Kind::None:
        break;
    }
}
