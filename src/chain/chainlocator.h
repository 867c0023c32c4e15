#ifndef SOLVENAR_CHAIN_CHAINLOCATOR_H
#define SOLVENAR_CHAIN_CHAINLOCATOR_H

// A block locator: hashes of a block and of some of its ancestors, densest near the block, by
// which a peer or a wallet finds the last block it shares with this node's chain.

#include "serialize/serialize.h"
#include "util/uint256.h"

#include <vector>

class CChainLocator
{
public:
    std::vector<uint256> vHave;

    CChainLocator() = default;
    explicit CChainLocator(const std::vector<uint256>& vHaveIn) : vHave(vHaveIn) {}

    // The stream version as a 4-byte number (not when hashing; discarded when read), then the hashes.
    IMPLEMENT_SERIALIZE(if (!(nSerType & SERIAL_HASH)) READWRITE(nSerVersion); READWRITE(vHave);)

    void SetNull() { vHave.clear(); }
    bool IsNull() const { return vHave.empty(); }
};

#endif // SOLVENAR_CHAIN_CHAINLOCATOR_H
