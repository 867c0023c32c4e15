#ifndef SOLVENAR_TESTS_RPC_RAWTXTESTENV_H
#define SOLVENAR_TESTS_RPC_RAWTXTESTENV_H

// The raw-transaction commands on the test network's fixture chain: calls through the command
// table, the fixture's transactions and keys, and spends of its outputs signed in the test.

#include "rpc/jsonvalue.h"
#include "rpc/messages.h"
#include "rpc/methodtable.h"
#include "rpc/rawtxhex.h"

#include "common/nodetestenv.h"
#include "rpc/jsonprint.h"
#include "rpc/rpccalls.h"

#include "chain/policy.h"
#include "script/base58.h"
#include "script/keystore.h"
#include "script/sign.h"
#include "script/standard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rawtxtest {

using rpctest::Call;
using rpctest::ErrorOf;
using rpctest::MemberNames;

inline std::string AddressOf(const CKey& key)
{
    return CBase58Address(CDestination(GetKeyID(key.GetPubKey()))).ToString();
}

inline CScript PayToKey(const CKey& key)
{
    CScript script;
    PayToDestination(script, CDestination(GetKeyID(key.GetPubKey())));
    return script;
}

// An unsigned transaction that spends output nOut of txFrom to the key, paying one coin of fee.
inline CTransaction UnsignedSpend(const CTransaction& txFrom, uint32_t nOut, const CKey& keyTo)
{
    CTransaction tx;
    tx.vin.push_back(CTxIn(COutPoint(txFrom.GetHash(), nOut)));
    tx.vout.push_back(CTxOut(txFrom.vout.at(nOut).nValue - MIN_TX_FEE, PayToKey(keyTo)));
    return tx;
}

// The same, signed with the key that owns the output.
inline CTransaction SignedSpend(const CTransaction& txFrom, uint32_t nOut, const CKey& keyFrom, const CKey& keyTo)
{
    CTransaction tx = UnsignedSpend(txFrom, nOut, keyTo);
    CBasicKeyStore keystore;
    keystore.AddKey(keyFrom);
    EXPECT_TRUE(SignTxInput(keystore, txFrom.vout.at(nOut).scriptPubKey, tx, 0));
    return tx;
}

// Test-network node with the main fixture branch up to height 90 (coinbases up to height 60 are
// mature).
class RawTxTest : public nodetest::NodeTest
{
protected:
    void SetUp() override
    {
        NodeTest::SetUp();
        StartWithMainTo(90);
    }

    const CTransaction& FixtureTx(int nHeight, size_t nTx) const { return vMain[nHeight].block.vtx.at(nTx); }
    const CKey& Key(int n) const { return vKeys.at(n); }
};

} // namespace rawtxtest

#endif // SOLVENAR_TESTS_RPC_RAWTXTESTENV_H
