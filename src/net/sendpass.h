// The sending pass: turns what is queued on a peer (addresses, inventory announcements, due
// requests) into "addr", "inv" and "getdata" messages in its send buffer, keeps an idle connection
// alive with "ping" and gives the wallets their chance to rebroadcast.
#ifndef SOLVENAR_NET_SENDPASS_H
#define SOLVENAR_NET_SENDPASS_H

#include "net/peernode.h"
#include "util/threadsafety.h"
#include "util/uint256.h"

#include <cstdint>

// Most entries of one "addr", "inv" or "getdata" message this node sends.
inline constexpr unsigned int MAX_SENT_BATCH = 1000;

// One pass for the peer; fTrickle is set when the peer is the trickle peer of the cycle, which
// alone receives queued addresses and the transaction announcements that wait for it. The caller
// holds the peer's cs_vSend; cs_main is only tried, and when it is busy the pass is skipped.
// Always true.
bool RunSendPass(CPeerNode* pto, bool fTrickle) EXCLUSIVE_LOCKS_REQUIRED(pto->cs_vSend);

// Whether an announcement of the transaction waits for a trickle pass: for about three quarters of
// the hashes (by a salted hash), and always for this node's own transactions.
bool TransactionWaitsForTrickle(const uint256& hashTx);

#endif // SOLVENAR_NET_SENDPASS_H
