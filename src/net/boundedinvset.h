// CBoundedInvSet: the inventory entries a peer is known to have, bounded so that the memory the
// relay state of one peer takes stays fixed however much is relayed.
#ifndef SOLVENAR_NET_BOUNDEDINVSET_H
#define SOLVENAR_NET_BOUNDEDINVSET_H

#include "net/protocol.h"
#include "util/boundedset.h"

using CBoundedInvSet = CBoundedSet<CInv>;

#endif // SOLVENAR_NET_BOUNDEDINVSET_H
