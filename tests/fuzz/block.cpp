// A block as a peer sends it: read, checked alone (size, proof of work, time, coinbase, every
// transaction, merkle root) and written back to bytes that read as the same block.
#include "fuzzchainstate.h"
#include "fuzzenv.h"

#include "chain/block.h"
#include "serialize/streams.h"
#include "util/version.h"

#include <cstdlib>
#include <exception>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::InstallChainState();
    fuzz::DataDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CDataStream ss(fuzz::Bytes(data, size), SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
    CBlock block;
    try {
        ss >> block;
    } catch (const std::ios_base::failure&) {
        return 0;
    }
    block.CheckBlock();
    block.BuildMerkleTree();

    CDataStream ssOut(SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
    ssOut << block;
    CBlock blockAgain;
    ssOut >> blockAgain;
    if (blockAgain.GetHash() != block.GetHash() || blockAgain.vtx.size() != block.vtx.size()) abort();
    return 0;
}
