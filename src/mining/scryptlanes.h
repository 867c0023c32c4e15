#ifndef SOLVENAR_MINING_SCRYPTLANES_H
#define SOLVENAR_MINING_SCRYPTLANES_H

// The miner's pass over nonces, hashed several at once in the lanes of crypto/scryptlanes.h.

#include "crypto/scryptlanes.h"
#include "util/uint256.h"

#include <cstdint>

// The result of one scan over nonces.
struct CNonceScanResult
{
    // Whether a nonce of the scan gave a hash not above the target.
    bool fFound = false;
    // The first such nonce, or the nonce after the last one hashed.
    uint32_t nNonce = 0;
    // Hashes whose result was looked at (the found one not counted).
    uint32_t nHashes = 0;
};

// Scans the header's nonces from its own nNonce field (bytes 76..79, little-endian) up to the
// next multiple of 256, never past it: a scan covers at most 256 nonces, as the miner's pass does.
// Stops at the first nonce whose hash, as a 256-bit number, is at most hashTarget. The header is
// left as it was. pScratchpad as for ScryptHashLanes (a CScryptLanesScratchpad).
CNonceScanResult ScanNonces(const unsigned char pHeader[80], const uint256& hashTarget, void* pScratchpad);

#endif // SOLVENAR_MINING_SCRYPTLANES_H
