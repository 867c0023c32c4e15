// The handlers of the message kinds, one per command, shared by the dispatcher of ProcessMessage.
// Each runs on the message handler thread with cs_main and the peer's cs_vRecv held.
#ifndef SOLVENAR_NET_MESSAGEHANDLERS_H
#define SOLVENAR_NET_MESSAGEHANDLERS_H

#include "chain/chainstate.h"
#include "net/peernode.h"
#include "net/protocol.h"
#include "serialize/streams.h"

#include <string>

// How a handler ended: run to its end (the dispatcher's common tail follows), returned early with
// success (no tail), or refused the message.
enum class MessageOutcome
{
    Done,
    DoneEarly,
    Refused,
};

// Handshake, addresses, keep-alive and orders.
MessageOutcome ProcessVersionMessage(CPeerNode* pfrom, CDataStream& vMsg)
    EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main, pfrom->cs_vRecv);
MessageOutcome ProcessVerackMessage(CPeerNode* pfrom, CDataStream& vMsg)
    EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main, pfrom->cs_vRecv);
MessageOutcome ProcessAddrMessage(CPeerNode* pfrom, CDataStream& vMsg)
    EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main, pfrom->cs_vRecv);
MessageOutcome ProcessGetAddrMessage(CPeerNode* pfrom, CDataStream& vMsg)
    EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main, pfrom->cs_vRecv);
MessageOutcome ProcessPingMessage(CPeerNode* pfrom, CDataStream& vMsg)
    EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main, pfrom->cs_vRecv);
MessageOutcome ProcessCheckOrderMessage(CPeerNode* pfrom, CDataStream& vMsg)
    EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main, pfrom->cs_vRecv);
MessageOutcome ProcessReplyMessage(CPeerNode* pfrom, CDataStream& vMsg)
    EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main, pfrom->cs_vRecv);

// Inventory, blocks and transactions.
MessageOutcome ProcessInvMessage(CPeerNode* pfrom, CDataStream& vMsg)
    EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main, pfrom->cs_vRecv);
MessageOutcome ProcessGetDataMessage(CPeerNode* pfrom, CDataStream& vMsg)
    EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main, pfrom->cs_vRecv);
MessageOutcome ProcessGetBlocksMessage(CPeerNode* pfrom, CDataStream& vMsg)
    EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main, pfrom->cs_vRecv);
MessageOutcome ProcessGetHeadersMessage(CPeerNode* pfrom, CDataStream& vMsg)
    EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main, pfrom->cs_vRecv);
MessageOutcome ProcessTxMessage(CPeerNode* pfrom, CDataStream& vMsg)
    EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main, pfrom->cs_vRecv);
MessageOutcome ProcessBlockMessage(CPeerNode* pfrom, CDataStream& vMsg)
    EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main, pfrom->cs_vRecv);

// "addr" and "inv" handle their entries while the peer's pass has entries left
// (nEntriesLeftInPass, one taken per entry) and keep the rest in the peer's carried entries; the
// two below go on with them in the peer's next passes. The last part does what the handler does
// at the end of the whole message.
MessageOutcome ContinueAddrEntries(CPeerNode* pfrom)
    EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main, pfrom->cs_vRecv);
MessageOutcome ContinueInvEntries(CPeerNode* pfrom)
    EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main, pfrom->cs_vRecv);

// Most entries of a received "inv" or "getdata".
inline constexpr unsigned int MAX_INV_ENTRIES = 50000;
// Most addresses of a received "addr".
inline constexpr unsigned int MAX_ADDR_ENTRIES = 1000;

// The entry's text for a log line; an entry of unknown type reads "ERROR" and the hash prefix.
std::string InventoryText(const CInv& inv);

// Whether -debugnet (or -debug) asks for the optional network log lines.
bool NetDebugLogging();

#endif // SOLVENAR_NET_MESSAGEHANDLERS_H
