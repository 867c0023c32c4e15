// A transaction as a peer sends it: read, checked alone, and written back. What reads must write
// back to bytes that read as the same transaction.
#include "fuzzchainstate.h"
#include "fuzzenv.h"

#include "chain/policy.h"
#include "script/transaction.h"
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
    CTransaction tx;
    try {
        ss >> tx;
    } catch (const std::ios_base::failure&) {
        return 0;
    }
    tx.CheckTransaction();
    tx.IsCoinbase();
    tx.IsFinal(0, 0);
    IsStandardTx(tx);

    CDataStream ssOut(SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
    ssOut << tx;
    CTransaction txAgain;
    ssOut >> txAgain;
    if (txAgain.GetHash() != tx.GetHash()) abort();
    return 0;
}
