#ifndef SOLVENAR_CHAIN_ORPHANTX_H
#define SOLVENAR_CHAIN_ORPHANTX_H

// The orphan transactions: received transactions that spend outputs of transactions this node does
// not have yet. Each is kept as a copy of the message stream that carried it, so that it can be
// submitted again once a parent arrives. The store is the chain state's (CChainState::mapOrphan and
// mapOrphanByPrev), under cs_main; the peer layer's "tx" handling is its user.

#include "chain/chainstate.h"
#include "serialize/streams.h"
#include "util/threadsafety.h"
#include "util/uint256.h"

// The peer layer trims the store to this many orphans after each store.
inline constexpr unsigned int MAX_ORPHAN_TRANSACTIONS = 10000;

// Largest unread size of an orphan's stream that is kept, in bytes.
inline constexpr unsigned int MAX_ORPHAN_TX_SIZE = 5000;

// Keeps the transaction whose serialized form is the unread part of msg. False, keeping nothing,
// when it is already kept or its unread size is above MAX_ORPHAN_TX_SIZE. Throws when msg does not
// begin with a transaction.
bool StoreOrphanTx(const CDataStream& msg) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);

// Forgets the orphan (an unknown hash changes nothing), and the parents' entries it leaves empty.
void RemoveOrphanTx(const uint256& hash) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);

// Removes randomly chosen orphans until at most nMaxOrphans are kept; returns how many it removed.
unsigned int TrimOrphanTxMap(unsigned int nMaxOrphans) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);

#endif // SOLVENAR_CHAIN_ORPHANTX_H
