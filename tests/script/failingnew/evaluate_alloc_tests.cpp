// Running out of memory while a script runs is no verdict on the script. This test program
// replaces the global operator new (failingnew.cpp) so that one chosen allocation of a run fails.
#include "failingnew.h"

#include "crypto/hash.h"
#include "key/key.h"
#include "script/interpreter.h"
#include "script/script_text.h"
#include "script/transaction.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

using script_text::ParseScript;

namespace {

enum class Outcome { Valid, Invalid, OutOfMemory };

// Runs f with allocation nFailing of the run made to fail (-1: none fails); also gives the count
// of allocations the run made.
template <typename F> Outcome RunWithFailingAllocation(const F& f, long nFailing, long& nAllocationsRet)
{
    failingnew::Arm(nFailing);
    Outcome outcome;
    try {
        outcome = f() ? Outcome::Valid : Outcome::Invalid;
    } catch (const std::bad_alloc&) {
        outcome = Outcome::OutOfMemory;
    }
    nAllocationsRet = failingnew::Disarm();
    return outcome;
}

CScript PayToScriptHash(const CScript& redeem)
{
    CScript script;
    script << OP_HASH160 << Hash160(redeem.begin(), redeem.end()) << OP_EQUAL;
    return script;
}

} // namespace

TEST(ScriptOutOfMemoryTest, EveryFailedAllocationOfAValidSpendGoesUpInsteadOfAVerdict)
{
    CKey key;
    key.MakeNewKey(true);
    const CPublicKey vchPubKey = key.GetPubKey();
    CTransaction txTo;
    txTo.vin.resize(1);
    txTo.vout.push_back(CTxOut(1234, ParseScript("1")));

    CScript p2pkh;
    p2pkh << OP_DUP << OP_HASH160 << Hash160(vchPubKey.begin(), vchPubKey.end()) << OP_EQUALVERIFY
          << OP_CHECKSIG;
    std::vector<unsigned char> vchSig;
    ASSERT_TRUE(key.Sign(SignatureHash(p2pkh, txTo, 0, HASHTYPE_ALL), vchSig));
    vchSig.push_back(HASHTYPE_ALL);
    CScript p2pkhSig;
    p2pkhSig << vchSig << vchPubKey;

    const CScript redeem = ParseScript("2 3 ADD 5 EQUAL");
    CScript p2shSig;
    p2shSig << std::vector<unsigned char>(redeem.begin(), redeem.end());

    struct Case
    {
        const char* pszWhat;
        CScript scriptSig;
        CScript scriptPubKey;
    };
    const Case cases[] = {
        {"pay to key hash", p2pkhSig, p2pkh},
        {"pay to script hash", p2shSig, PayToScriptHash(redeem)},
        {"arithmetic and branches", ParseScript("[0102] 1"), ParseScript("IF SIZE 2 EQUALVERIFY 1 ELSE 0 ENDIF")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        auto verify = [&] { return VerifyInputScripts(c.scriptSig, c.scriptPubKey, txTo, 0, true, 0); };
        long nAllocations = 0;
        // Twice, so that the signature cache holds the signature and the runs below all take the
        // same path.
        ASSERT_EQ(RunWithFailingAllocation(verify, -1, nAllocations), Outcome::Valid);
        ASSERT_EQ(RunWithFailingAllocation(verify, -1, nAllocations), Outcome::Valid);
        ASSERT_GT(nAllocations, 0);
        for (long n = 0; n < nAllocations; n++) {
            long nIgnored = 0;
            EXPECT_EQ(RunWithFailingAllocation(verify, n, nIgnored), Outcome::OutOfMemory)
                << "allocation " << n << " of " << nAllocations;
        }
    }
}

TEST(ScriptOutOfMemoryTest, EvaluateScriptLetsTheFailureThrough)
{
    CTransaction txTo;
    txTo.vin.resize(1);
    std::vector<std::vector<unsigned char>> stack;
    long nAllocations = 0;
    const CScript script = ParseScript("[0a0b0c] DUP CAT");
    // The disabled opcode is an ordinary failure; the allocation failure before it is not.
    EXPECT_EQ(RunWithFailingAllocation([&] { return EvaluateScript(stack, script, txTo, 0, 0); }, -1,
                                       nAllocations),
              Outcome::Invalid);
    stack.clear();
    EXPECT_EQ(RunWithFailingAllocation([&] { return EvaluateScript(stack, script, txTo, 0, 0); }, 0,
                                       nAllocations),
              Outcome::OutOfMemory);
}
