#ifndef SOLVENAR_SCRIPT_SIGN_H
#define SOLVENAR_SCRIPT_SIGN_H

// Signing transaction inputs from a key store, and combining two partial signature scripts of one
// input (for example two holders of a multisignature output each adding their signature).

#include "key/key.h"
#include "script/script.h"
#include "script/standard.h"
#include "util/uint256.h"

#include <vector>

class CKeyStore;
class CTransaction;

// Pushed items of a script, in push order.
typedef std::vector<std::vector<unsigned char>> ScriptStack;

// Signs input nIn of txTo, which spends an output with scriptPubKey, replacing its scriptSig.
// True when the input then verifies; a partly signed multisig input keeps its partial scriptSig
// and gives false. Refuses (false, scriptSig unchanged) an input whose signature digest would be
// the constant 1: nIn not below the number of inputs, or the single mode without an output of
// index nIn. A signature over that constant commits to nothing of the transaction and could be
// replayed to spend any other output of the same key.
bool SignTxInput(const CKeyStore& keystore, const CScript& scriptPubKey, CTransaction& txTo, unsigned int nIn,
                 int nHashType = 1);

// The same with the output script taken from output prevout.n of txFrom (asserted to exist). The
// hash of txFrom is not compared with the input's outpoint.
bool SignTxInput(const CKeyStore& keystore, const CTransaction& txFrom, CTransaction& txTo, unsigned int nIn,
                 int nHashType = 1);

// Builds the scriptSig for a standard output from the digest. For pay-to-script-hash it only looks
// the redeem script up into scriptSigRet (SignTxInput signs that script in turn).
bool SignByTemplate(const CKeyStore& keystore, const CScript& scriptPubKey, const uint256& hash,
                    int nHashType, CScript& scriptSigRet, ScriptOutputType& typeRet);

// Appends a push of one signature (DER and the hash-type byte) made by the key of keyID.
bool SignWithKey(const CKeyID& keyID, const CKeyStore& keystore, const uint256& hash, int nHashType,
                 CScript& scriptSigRet);

// Appends signatures for a multisig output's keys in script order until m are made; true when m
// signatures were appended.
bool SignWithKeys(const ScriptSolutions& vSolutions, const CKeyStore& keystore, const uint256& hash,
                  int nHashType, CScript& scriptSigRet);

// Combines two scriptSigs of input nIn of txTo, which spends scriptPubKey. Never fails: unusable
// stacks give way to the other stack's items or to placeholders.
CScript MergeScriptSigs(const CScript& scriptPubKey, const CTransaction& txTo, unsigned int nIn,
                        const CScript& scriptSig1, const CScript& scriptSig2);

// As MergeScriptSigs once the output is matched and both scriptSigs are evaluated into stacks
// (which are consumed).
CScript MergeScriptSigsByType(const CScript& scriptPubKey, const CTransaction& txTo, unsigned int nIn,
                              ScriptOutputType type, const ScriptSolutions& vSolutions, ScriptStack& stack1,
                              ScriptStack& stack2);

// OP_0, then the valid signatures of both stacks in the order of their keys, then an OP_0 for each
// signature still missing.
CScript MergeMultisigSigs(const CScript& scriptPubKey, const CTransaction& txTo, unsigned int nIn,
                          const ScriptSolutions& vSolutions, ScriptStack& stack1, ScriptStack& stack2);

// One data push per item, in order.
CScript PushAllItems(const ScriptStack& stack);

#endif // SOLVENAR_SCRIPT_SIGN_H
