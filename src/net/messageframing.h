// Framing of the bytes a peer sent into whole, checked messages, each handed to ProcessMessage.
#ifndef SOLVENAR_NET_MESSAGEFRAMING_H
#define SOLVENAR_NET_MESSAGEFRAMING_H

#include "net/carriedentries.h"
#include "net/peernode.h"
#include "util/threadsafety.h"

#include <cstddef>

// Frames and dispatches every complete message in the peer's receive buffer: bytes before a
// message start are dropped, a bad header loses its 24 bytes, a payload that has not fully arrived
// waits with its header, a checksum error drops only the header, and each message is handled with
// cs_main held, its exceptions logged and contained. While the peer's send buffer holds its limit
// (or "getdata" entries of the peer still wait for room in it), or its inventory queue holds
// MAX_QUEUED_INVENTORY entries, nothing more is handled; once one pass has served
// MAX_GETDATA_SERVED_PER_PASS "getdata" entries, the rest waits for the next pass; once one pass
// has handled MAX_RECEIVED_BYTES_PER_PASS bytes of messages (the first message of a pass is framed
// whatever its size) or MAX_ENTRIES_PER_PASS entries, the further messages wait for the next pass,
// and so does the rest of an "addr" or "inv" with more entries than the pass had left (carried
// over, and handled before any later message of the peer). The caller holds the peer's cs_vRecv.
// True when the pass stopped at one of these bounds of its own, with work left that the next pass
// can go on with at once; false when it handled all it could (nothing complete left, or the send
// buffer or the inventory queue holds it back) or shutdown began.
bool ProcessMessages(CPeerNode* pfrom) EXCLUSIVE_LOCKS_REQUIRED(pfrom->cs_vRecv);

// Inventory entries queued for a peer at which its further messages wait for the sending pass:
// each "getblocks" queues up to 500, and a burst of them would otherwise pile up far more entries
// than could ever be announced.
inline constexpr size_t MAX_QUEUED_INVENTORY = 50000;

// Message bytes (headers and payloads) one peer's pass handles before the next peer's turn: a
// peer that keeps its receive buffer full of costly messages cannot hold the message thread for
// the whole buffer while every other peer waits.
inline constexpr size_t MAX_RECEIVED_BYTES_PER_PASS = 500000;

#endif // SOLVENAR_NET_MESSAGEFRAMING_H
