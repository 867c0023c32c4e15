// CSaltedInvHasher: the hash of inventory entries for the hash tables of the request schedule.
// Peers choose the entries they announce, so the hash is keyed with a secret drawn once per
// process: nobody can make many entries fall into one bucket.
#ifndef SOLVENAR_NET_INVHASHER_H
#define SOLVENAR_NET_INVHASHER_H

#include "net/protocol.h"

#include <cstddef>
#include <cstdint>

struct CSaltedInvHasher
{
    size_t operator()(const CInv& inv) const;
};

// Same type and same hash.
struct CSameInv
{
    bool operator()(const CInv& a, const CInv& b) const { return a.nType == b.nType && a.hashItem == b.hashItem; }
};

#endif // SOLVENAR_NET_INVHASHER_H
