#include "chain/pow.h"

#include "chain/chainparams.h"
#include "crypto/bignum.h"
#include "util/log.h"
#include "util/network.h"

bool CheckProofOfWork(const uint256& hash, uint32_t nBits)
{
    CBigNum bnTarget;
    bnTarget.SetCompactBits(nBits);

    if (bnTarget <= 0 || bnTarget > bnPowLimit)
        return LogError("CheckProofOfWork() : nBits below minimum work");

    // Both sides as 256-bit unsigned numbers; the hash's byte 0 is its least significant byte.
    if (hash > bnTarget.GetUint256()) return LogError("CheckProofOfWork() : hash doesn't match nBits");

    return true;
}

uint32_t ComputeMinimumWork(uint32_t nBase, int64_t nTime)
{
    // On the test network a block may fall back to the limit once it is late.
    if (fTestNetwork && nTime > 120) return bnPowLimit.GetCompactBits();

    CBigNum bnResult;
    bnResult.SetCompactBits(nBase);
    while (nTime > 0 && bnResult < bnPowLimit) {
        bnResult *= 4;
        nTime -= 57600;
    }
    if (bnResult > bnPowLimit) bnResult = bnPowLimit;
    return bnResult.GetCompactBits();
}
