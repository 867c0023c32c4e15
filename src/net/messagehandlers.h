// The handlers of the message kinds, one per command, shared by the dispatcher of ProcessMessage.
// Each runs on the message handler thread with cs_main and the peer's cs_vRecv held.
#ifndef SOLVENAR_NET_MESSAGEHANDLERS_H
#define SOLVENAR_NET_MESSAGEHANDLERS_H

#include "net/protocol.h"
#include "serialize/streams.h"

#include <string>

class CPeerNode;

// How a handler ended: run to its end (the dispatcher's common tail follows), returned early with
// success (no tail), or refused the message.
enum class MessageOutcome
{
    Done,
    DoneEarly,
    Refused,
};

// Handshake, addresses, keep-alive and orders.
MessageOutcome ProcessVersionMessage(CPeerNode* pfrom, CDataStream& vMsg);
MessageOutcome ProcessVerackMessage(CPeerNode* pfrom, CDataStream& vMsg);
MessageOutcome ProcessAddrMessage(CPeerNode* pfrom, CDataStream& vMsg);
MessageOutcome ProcessGetAddrMessage(CPeerNode* pfrom, CDataStream& vMsg);
MessageOutcome ProcessPingMessage(CPeerNode* pfrom, CDataStream& vMsg);
MessageOutcome ProcessCheckOrderMessage(CPeerNode* pfrom, CDataStream& vMsg);
MessageOutcome ProcessReplyMessage(CPeerNode* pfrom, CDataStream& vMsg);

// Inventory, blocks and transactions.
MessageOutcome ProcessInvMessage(CPeerNode* pfrom, CDataStream& vMsg);
MessageOutcome ProcessGetDataMessage(CPeerNode* pfrom, CDataStream& vMsg);
MessageOutcome ProcessGetBlocksMessage(CPeerNode* pfrom, CDataStream& vMsg);
MessageOutcome ProcessGetHeadersMessage(CPeerNode* pfrom, CDataStream& vMsg);
MessageOutcome ProcessTxMessage(CPeerNode* pfrom, CDataStream& vMsg);
MessageOutcome ProcessBlockMessage(CPeerNode* pfrom, CDataStream& vMsg);

// Per-process state of the handlers, reset for tests.
void ResetHandshakeState();
void ResetAddressRelayState();

// Most entries of a received "inv" or "getdata".
inline constexpr unsigned int MAX_INV_ENTRIES = 50000;
// Most addresses of a received "addr".
inline constexpr unsigned int MAX_ADDR_ENTRIES = 1000;

// The entry's text for a log line; an entry of unknown type reads "ERROR" and the hash prefix.
std::string InventoryText(const CInv& inv);

// Whether -debugnet (or -debug) asks for the optional network log lines.
bool NetDebugLogging();

#endif // SOLVENAR_NET_MESSAGEHANDLERS_H
