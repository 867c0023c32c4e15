/*
 * Steps the nonce of one header through the rest of its 256-nonce window, hashing a batch of
 * header copies at a time and comparing the results with the target in nonce order. The copies
 * differ only in their last four bytes, so the other 76 are written once, before the loop.
 */
#include "mining/scryptlanes.h"

#include "util/endian.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t SCRYPT_HEADER_BYTES = 80;

} // namespace

CNonceScanResult ScanNonces(const unsigned char pHeader[80], const uint256& hashTarget, void* pScratchpad)
{
    CNonceScanResult result;
    uint32_t nNonce = ReadLittleEndian32(pHeader + 76);
    // Nonces left before the next multiple of 256.
    uint32_t nLeft = 256 - (nNonce & 0xff);

    unsigned char vHeaders[SCRYPT_LANES][SCRYPT_HEADER_BYTES];
    for (auto& header : vHeaders)
        std::memcpy(header, pHeader, SCRYPT_HEADER_BYTES);
    unsigned char vHashes[SCRYPT_LANES][32];
    const ScryptLanesForm form = ScryptLanesBestForm();
    const int nFormBatch = ScryptLanesBatch(form);

    while (nLeft > 0) {
        // The last batch shrinks to what is left: with a form batch of 8 and a first nonce of
        // 0xf5, nLeft is 11 and the passes take 8 and then 3.
        const int nBatch = static_cast<int>(std::min<uint32_t>(nLeft, static_cast<uint32_t>(nFormBatch)));
        for (int l = 0; l < nBatch; l++)
            WriteLittleEndian32(vHeaders[l] + 76, nNonce + static_cast<uint32_t>(l));
        ScryptHashLanes(&vHeaders[0][0], &vHashes[0][0], nBatch, pScratchpad, form);
        for (int l = 0; l < nBatch; l++) {
            uint256 hash;
            std::memcpy(hash.begin(), vHashes[l], 32);
            if (hash <= hashTarget) {
                result.fFound = true;
                result.nNonce = nNonce + static_cast<uint32_t>(l);
                result.nHashes += static_cast<uint32_t>(l);
                return result;
            }
        }
        nNonce += static_cast<uint32_t>(nBatch);
        nLeft -= static_cast<uint32_t>(nBatch);
        result.nHashes += static_cast<uint32_t>(nBatch);
    }
    result.nNonce = nNonce;
    return result;
}
