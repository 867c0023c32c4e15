#ifndef SOLVENAR_SCRIPT_INTERPRETER_H
#define SOLVENAR_SCRIPT_INTERPRETER_H

#include "script/script.h"
#include "util/uint256.h"

#include <cstdint>
#include <vector>

class CBigNum;
class CTransaction;

// Hash types; the low byte travels at the end of every signature. The mode is the value's low
// five bits (2 none, 3 single, anything else all); bit 7 is the ANYONECANPAY flag.
enum SigHashType : int32_t {
    HASHTYPE_ALL = 1,
    HASHTYPE_NONE = 2,
    HASHTYPE_SINGLE = 3,
    HASHTYPE_ANYONECANPAY = 0x80,
};

// Truth of a stack element: false when every byte is zero, or every byte but the last is zero and
// the last is 0x80 (negative zero); the empty element is false.
bool CastToBool(const std::vector<unsigned char>& vch);

// A stack element read as a number. Throws std::runtime_error "CastToBigNum() : overflow" for an
// element of more than 4 bytes. The result is always in plain form (negative zero reads as zero).
CBigNum CastToBigNum(const std::vector<unsigned char>& vch);

// Removes the top element; throws std::runtime_error "popstack() : stack empty" on an empty stack.
void popstack(std::vector<std::vector<unsigned char>>& stack);

// Runs one script over the main stack on behalf of input nIn of txTo. Returns whether the script
// ran to its end without failing; the stack is left as the run left it, also after a failure.
// An allocation failure is no verdict on the script: std::bad_alloc goes up to the caller.
// txTo, nIn and nHashType are only handed on to CheckSignature; callers pass hash type 0.
bool EvaluateScript(std::vector<std::vector<unsigned char>>& stack, const CScript& script,
                    const CTransaction& txTo, unsigned int nIn, int nHashType);

// Digest that a signature of input nIn signs. An input index out of range, or the single mode
// without an output of the input's index, logs a line and gives the value 1 (byte 0 = 0x01, the
// rest zero), which signing and verification then use like any digest; signers that must not
// sign such a digest compare the result with uint256(1).
uint256 SignatureHash(CScript scriptCode, const CTransaction& txTo, unsigned int nIn, int nHashType);

// Verifies one signature (DER bytes followed by the hash-type byte) against a public key, through
// the process's signature cache. A hash type of 0 takes it from the signature's last byte; any
// other value must equal that byte.
bool CheckSignature(std::vector<unsigned char> vchSig, const std::vector<unsigned char>& vchPubKey,
                    const CScript& scriptCode, const CTransaction& txTo, unsigned int nIn, int nHashType);

// Whether scriptSig satisfies scriptPubKey, both run on one stack; with fCheckP2SH a
// pay-to-script-hash output also needs a push-only scriptSig whose redeem script succeeds.
bool VerifyInputScripts(const CScript& scriptSig, const CScript& scriptPubKey, const CTransaction& txTo,
                        unsigned int nIn, bool fCheckP2SH, int nHashType);

// Input nIn of txTo against the output of txFrom that it names. nIn must be below the number of
// inputs of txTo (the program stops otherwise).
bool VerifySignature(const CTransaction& txFrom, const CTransaction& txTo, unsigned int nIn, bool fCheckP2SH,
                     int nHashType);

#endif // SOLVENAR_SCRIPT_INTERPRETER_H
