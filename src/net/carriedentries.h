// The rest of a large "addr" or "inv" whose entries did not all fit into one turn of its peer.
#ifndef SOLVENAR_NET_CARRIEDENTRIES_H
#define SOLVENAR_NET_CARRIEDENTRIES_H

#include "net/netaddress.h"
#include "net/protocol.h"

#include <cstddef>
#include <vector>

// Entries of received messages one peer's turn handles: a message with more entries than are left
// in its turn is handled in parts over the peer's next turns, in order, before any later message
// of the peer, so that a peer flooding large messages holds the message thread for a bounded
// time while every other peer waits. Every message counts one entry, but an "addr" or "inv" with
// entries counts one for each of them instead.
inline constexpr int MAX_ENTRIES_PER_PASS = 1000;

// A received "addr" or "inv", checked whole, with the entries handled so far. Message handler
// thread only (with the peer's cs_vRecv held).
struct CCarriedEntries
{
    enum class Kind
    {
        None,
        Addr,
        Inv,
    };

    Kind kind = Kind::None;
    std::vector<CPeerAddress> vAddr;
    std::vector<CInv> vInv;
    // The first entry not handled yet.
    size_t nNext = 0;
    // "inv": the position of its last block entry (its size when it has none).
    size_t nLastBlock = 0;

    bool Empty() const { return kind == Kind::None; }
    // Back to no message, its memory given back.
    void Clear()
    {
        kind = Kind::None;
        std::vector<CPeerAddress>().swap(vAddr);
        std::vector<CInv>().swap(vInv);
        nNext = 0;
        nLastBlock = 0;
    }
};

#endif // SOLVENAR_NET_CARRIEDENTRIES_H
