// The handler of one received peer message, and the serving of "getdata" entries that waited for
// room in a peer's send buffer.
#ifndef SOLVENAR_NET_PROCESSMESSAGE_H
#define SOLVENAR_NET_PROCESSMESSAGE_H

#include "chain/chainstate.h"
#include "net/peernode.h"
#include "serialize/streams.h"

#include <string>

// Handles the message (the payload stream at its first byte, in the version of the peer's receive
// stream). True when it was handled or ignored, false when it was refused. The caller holds
// cs_main and the peer's cs_vRecv. Exceptions from reading the payload go to the caller.
bool ProcessMessage(CPeerNode* pfrom, const std::string& strCommand, CDataStream& vRecv)
    EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main, pfrom->cs_vRecv);

// Most "getdata" entries served to one peer in one pass of the message handler: a peer that asks
// for much waits for its next turn, and the other peers (and whoever waits for cs_main) get theirs.
inline constexpr int MAX_GETDATA_SERVED_PER_PASS = 200;

// Serves the peer's waiting "getdata" entries in order until the send buffer has no room for the
// next answer or the peer's pass has served MAX_GETDATA_SERVED_PER_PASS (counted in the peer's
// nGetDataServedInPass, which the framing resets at the start of each pass). The caller holds
// cs_main and the peer's cs_vRecv.
void ServePendingGetData(CPeerNode* pfrom)
    EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main, pfrom->cs_vRecv);

// Goes on with the rest of the peer's carried "addr" or "inv" (its carried entries) while its pass
// has entries left. The caller holds cs_main and the peer's cs_vRecv. Exceptions go to the caller.
void ContinueCarriedEntries(CPeerNode* pfrom)
    EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main, pfrom->cs_vRecv);

#endif // SOLVENAR_NET_PROCESSMESSAGE_H
