// The framing of what a peer sends, byte for byte, as the socket thread appends it: garbage before
// a message start, bad headers, payloads that have not all arrived, bad checksums. Libfuzzer cannot
// find a double SHA-256, so an input whose first byte is odd has the checksum of every whole
// message it holds made right, which carries the messages on to their handlers.
#include "fuzzchainstate.h"
#include "fuzznetstate.h"
#include "peerenv.h"

#include "crypto/hash.h"
#include "net/messageframing.h"

#include <cstring>
#include <vector>

namespace {

// Writes the right checksum into each header at a message start whose payload is all there.
void FixChecksums(std::vector<unsigned char>& vch)
{
    size_t nPos = 0;
    while (nPos + 24 <= vch.size()) {
        if (std::memcmp(&vch[nPos], pchMessageMagic, 4) != 0) {
            nPos++;
            continue;
        }
        uint32_t nSize;
        std::memcpy(&nSize, &vch[nPos + 16], 4);
        if (vch.size() - nPos - 24 < nSize) break;
        const uint256 hash = DoubleSha256(vch.begin() + nPos + 24, vch.begin() + nPos + 24 + nSize);
        std::memcpy(&vch[nPos + 20], hash.begin(), 4);
        nPos += 24 + nSize;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::InstallChainState();
    fuzz::InstallNetState();
    fuzz::StartNode();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    std::vector<unsigned char> vch(data + 1, data + size);
    if (data[0] & 1) FixChecksums(vch);
    fuzz::CFuzzPeer peer(data[0] >> 1, (data[0] & 2) != 0);
    CPeerNode* pnode = peer.Get();
    // In two reads, as the socket thread may receive it.
    const size_t nSplit = vch.empty() ? 0 : (data[0] * 7919u) % (vch.size() + 1);
    for (const auto& range : {std::make_pair(size_t(0), nSplit), std::make_pair(nSplit, vch.size())}) {
        LOCK(pnode->cs_vRecv);
        pnode->vRecv.write(reinterpret_cast<const char*>(vch.data() + range.first),
                           static_cast<std::ptrdiff_t>(range.second - range.first));
        ProcessMessages(pnode);
        peer.DiscardSent();
    }
    return 0;
}
