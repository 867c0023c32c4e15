// The script interpreter on outside scripts: an input script against an output script for a small
// spending transaction, with and without the pay-to-script-hash rule, and the output script alone
// on an empty stack; then the template matching of the output script.
#include "fuzzenv.h"

#include "script/interpreter.h"
#include "script/script.h"
#include "script/standard.h"
#include "script/transaction.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <new>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::DataDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider provider(data, size);
    const bool fCheckP2SH = provider.ConsumeBool();
    const int nHashType = provider.ConsumeIntegralInRange<int>(0, 0x83);
    const std::vector<unsigned char> vchSig = provider.ConsumeBytes<unsigned char>(
        provider.ConsumeIntegralInRange<size_t>(0, provider.remaining_bytes()));
    const std::vector<unsigned char> vchPubKey = provider.ConsumeRemainingBytes<unsigned char>();
    const CScript scriptSig(vchSig.data(), vchSig.data() + vchSig.size());
    const CScript scriptPubKey(vchPubKey.data(), vchPubKey.data() + vchPubKey.size());

    CTransaction txFrom;
    txFrom.vout.resize(1);
    txFrom.vout[0].nValue = 50;
    txFrom.vout[0].scriptPubKey = scriptPubKey;
    CTransaction txTo;
    txTo.vin.resize(1);
    txTo.vin[0].prevout.hash = txFrom.GetHash();
    txTo.vin[0].prevout.n = 0;
    txTo.vin[0].scriptSig = scriptSig;
    txTo.vout.resize(1);
    txTo.vout[0].nValue = 50;

    VerifyInputScripts(scriptSig, scriptPubKey, txTo, 0, fCheckP2SH, nHashType);
    VerifySignature(txFrom, txTo, 0, fCheckP2SH, 0);

    std::vector<std::vector<unsigned char>> stack;
    EvaluateScript(stack, scriptPubKey, txTo, 0, 0);

    scriptPubKey.GetSigOpCount(true);
    IsStandardScript(scriptPubKey);
    CDestination dest;
    GetScriptDestination(scriptPubKey, dest);
    return 0;
}
