#ifndef SOLVENAR_RPC_NODECOMMANDS_H
#define SOLVENAR_RPC_NODECOMMANDS_H

// The methods that report on the node as a whole: versions, wallet, chain and network in one
// object, the connection count, and the statistics of every peer.

#include "chain/chainstate.h"
#include "net/peernode.h"
#include "rpc/jsonvalue.h"

#include <vector>

// Replaces the vector's content with the statistics of every connected peer, in vNodes order.
// Takes cs_vNodes.
void SnapshotNodeStats(std::vector<CPeerNodeStats>& vstats);

CJsonValue getinfo(const CJsonArray& params, bool fHelp) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);
CJsonValue getconnectioncount(const CJsonArray& params, bool fHelp);
CJsonValue getpeerinfo(const CJsonArray& params, bool fHelp);

#endif // SOLVENAR_RPC_NODECOMMANDS_H
