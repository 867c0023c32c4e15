// Relay of inventory to every peer, and the relay map: the payload of every relayed item, kept for
// 15 minutes so that peers can fetch it with "getdata" (kept in the network state, net/netstate.h). Transactions are served to peers only from
// here, never from the memory pool.
#ifndef SOLVENAR_NET_RELAY_H
#define SOLVENAR_NET_RELAY_H

#include "chain/chainstate.h"
#include "net/protocol.h"
#include "serialize/streams.h"

class CTransaction;
class CTxDB;

// How long a relayed payload stays fetchable, in seconds.
inline constexpr int64_t RELAY_EXPIRY_SECONDS = 15 * 60;

// Stores the payload (unless the item is stored already), drops stored payloads whose time has
// passed, and queues the item for announcement to every connected peer that is not known to have
// it. Takes cs_mapRelay (a leaf), then cs_vNodes and each peer's cs_inventory.
void RelayInventoryMessage(const CInv& inv, const CDataStream& payload);

// Serializes the transaction for the network and relays it.
void RelayTransactionMessage(const CInv& inv, const CTransaction& tx);

// The stored payload of the item, when the relay map holds it.
bool FindRelayedMessage(const CInv& inv, CDataStream& payloadOut);

// Whether this node has the item (an item of unknown type counts as had: it is never asked for):
// a transaction in the memory pool, among the orphans or in the transaction index; a block in the
// block index or among the orphan blocks. The caller holds cs_main.
bool HaveInventoryItem(CTxDB& txdb, const CInv& inv) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);

#endif // SOLVENAR_NET_RELAY_H
