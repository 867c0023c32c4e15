/*
 * Runs transaction scripts on a stack of byte strings and decides whether an input may spend the
 * output it names. VerifySignature ties the input to that output, then VerifyInputScripts runs the
 * input's script and the output's script over one stack, and for a script-hash output the redeem
 * script over a saved copy. The signature opcodes go from EvaluateScript through CheckSignature to
 * SignatureHash, which builds the hash the signature must cover. A bad script comes back as false,
 * while running out of memory leaves as an exception. Apart from the constants, the runs share
 * only the signature cache.
 */
#include "script/interpreter.h"

#include "crypto/bignum.h"
#include "crypto/hash.h"
#include "key/key.h"
#include "script/sigcache.h"
#include "script/transaction.h"
#include "serialize/streams.h"
#include "util/check.h"
#include "util/log.h"

#include <openssl/ripemd.h>
#include <openssl/sha.h>

#include <algorithm>
#include <new>
#include <stdexcept>

namespace {

// One stack element. The bytes carry no type: the opcode that reads them takes them as a number, a
// truth value, a key, a signature or plain data.
typedef std::vector<unsigned char> valtype;

// Limits of one script run.
const size_t MAX_SCRIPT_SIZE = 10000;
// Checked on the data of each push read. The opcodes only copy elements or make short ones
// (hashes, numbers, truth values), so no element made within a run grows past this either.
const size_t MAX_PUSH_SIZE = 520;
// Opcodes up to OP_16 cost nothing, those above cost one, and a multisig check also costs one for
// each key it names: with 20 keys it costs 21.
const int MAX_OPS_PER_SCRIPT = 201;
// Bounds the main and the alternative stack added together, not each alone.
const size_t MAX_STACK_ELEMENTS = 1000;
const int MAX_PUBKEYS_PER_MULTISIG = 20;

// Constants of the script unit, built at start-up and only read afterwards.
const valtype vchFalse;
// A count and then a value: one byte holding 1.
const valtype vchTrue(1, 1);
const CBigNum bnZero(0);
const CBigNum bnOne(1);

// Element i places from the top, i counted negative (-1 is the top). Out of range throws, which
// the run turns into a failure.
valtype& stacktop(std::vector<valtype>& stack, int i)
{
    // With three elements, -1 reads index 2. With one element, -2 gives 1 - 2, which wraps to a
    // huge unsigned index, and at() throws instead of reading outside the vector.
    return stack.at(stack.size() - static_cast<size_t>(-i));
}

bool IsDisabledOpcode(ScriptOpcode opcode)
{
    switch (opcode) {
    case OP_CAT:
    case OP_SUBSTR:
    case OP_LEFT:
    case OP_RIGHT:
    case OP_INVERT:
    case OP_AND:
    case OP_OR:
    case OP_XOR:
    case OP_2MUL:
    case OP_2DIV:
    case OP_MUL:
    case OP_DIV:
    case OP_MOD:
    case OP_LSHIFT:
    case OP_RSHIFT:
        return true;
    default:
        return false;
    }
}

valtype NumberElement(const CBigNum& bn)
{
    return bn.GetLEBytes();
}

} // namespace

// An element of any length has a truth value, as the four-byte limit of numbers does not apply
// here. Empty and 00 00 are false, 00 80 is false as negative zero, but 80 00 is true because the
// set byte is not the last one.
bool CastToBool(const valtype& vch)
{
    for (size_t i = 0; i < vch.size(); i++) {
        if (vch[i] != 0) {
            // Negative zero: only the sign bit of the last byte is set.
            if (i == vch.size() - 1 && vch[i] == 0x80) return false;
            return true;
        }
    }
    return false;
}

// Only operands are limited to four bytes, not results. 2147483647 plus 1 needs five bytes: it may
// stay on the stack, be compared as bytes or be hashed, but reading it as a number again throws,
// and the run fails.
CBigNum CastToBigNum(const valtype& vch)
{
    if (vch.size() > 4) throw std::runtime_error("CastToBigNum() : overflow");
    // Written back and read again, so that a zero magnitude with its sign bit set comes out as
    // plain zero.
    CBigNum bn;
    bn.SetLEBytes(vch);
    CBigNum bnPlain;
    bnPlain.SetLEBytes(bn.GetLEBytes());
    return bnPlain;
}

// The opcodes check the stack size before they pop, so the throw is a second barrier. A reference
// obtained from stacktop for the top element is dead after this call.
void popstack(std::vector<valtype>& stack)
{
    if (stack.empty()) throw std::runtime_error("popstack() : stack empty");
    stack.pop_back();
}

// Works on the caller's stack in place, so one script can leave its results to the next. True
// means only that the script ran to its end; the caller must still look at the top element. After
// false the stack holds whatever the run had reached.
bool EvaluateScript(std::vector<valtype>& stack, const CScript& script, const CTransaction& txTo,
                    unsigned int nIn, int nHashType)
{
    if (script.size() > MAX_SCRIPT_SIZE) return false;

    CScript::const_iterator pc = script.begin();
    CScript::const_iterator pend = script.end();
    // Start of the script code that signatures cover: the whole script until an OP_CODESEPARATOR
    // is executed.
    CScript::const_iterator pbegincodehash = script.begin();
    ScriptOpcode opcode;
    valtype vchPushValue;
    // One entry for each open OP_IF or OP_NOTIF, outermost first. Code executes only while no
    // entry is false, so an inner branch that is true stays passed over inside an outer one that
    // is false.
    std::vector<bool> vfExec;
    // Local to this run: what a script leaves here is gone when it ends and does not reach the
    // next script.
    std::vector<valtype> altstack;
    int nOpCount = 0;

    try {
        while (pc < pend) {
            bool fExec = std::find(vfExec.begin(), vfExec.end(), false) == vfExec.end();

            // Read, size, count and the disabled opcodes apply whether the branch executes or not.
            if (!script.ReadOp(pc, opcode, vchPushValue)) return false;
            if (vchPushValue.size() > MAX_PUSH_SIZE) return false;
            // The test of the opcode comes first, so pushes do not raise the count. The 201st
            // counted opcode still passes and the 202nd fails, including those in branches not
            // taken.
            if (opcode > OP_16 && ++nOpCount > MAX_OPS_PER_SCRIPT) return false;
            if (IsDisabledOpcode(opcode)) return false;

            // Pushes in a branch not taken are read but leave no element. The conditionals must
            // still reach the switch there, or the OP_ENDIF of a nested block would close the
            // outer one.
            if (fExec && opcode >= OP_0 && opcode <= OP_PUSHDATA4) {
                stack.push_back(vchPushValue);
            } else if (fExec || (opcode >= OP_IF && opcode <= OP_ENDIF)) {
                switch (opcode) {
                //
                // Push value
                //
                case OP_MINUS1:
                case OP_1:
                case OP_2:
                case OP_3:
                case OP_4:
                case OP_5:
                case OP_6:
                case OP_7:
                case OP_8:
                case OP_9:
                case OP_10:
                case OP_11:
                case OP_12:
                case OP_13:
                case OP_14:
                case OP_15:
                case OP_16: {
                    // Taking off one less than OP_1 turns the opcode into its number: OP_1 gives 1
                    // and OP_16 gives 16.
                    CBigNum bn(static_cast<int>(opcode) - static_cast<int>(OP_1 - 1));
                    stack.push_back(NumberElement(bn));
                } break;

                //
                // Control
                //
                case OP_NOP:
                case OP_NOP1:
                case OP_NOP2:
                case OP_NOP3:
                case OP_NOP4:
                case OP_NOP5:
                case OP_NOP6:
                case OP_NOP7:
                case OP_NOP8:
                case OP_NOP9:
                case OP_NOP10:
                    break;

                case OP_IF:
                case OP_NOTIF: {
                    // In a branch not taken the condition is neither read nor popped, since the
                    // code that would have pushed it did not run. The false entry is still added,
                    // to pair with its own OP_ENDIF.
                    bool fValue = false;
                    if (fExec) {
                        if (stack.size() < 1) return false;
                        fValue = CastToBool(stacktop(stack, -1));
                        if (opcode == OP_NOTIF) fValue = !fValue;
                        popstack(stack);
                    }
                    vfExec.push_back(fValue);
                } break;

                case OP_ELSE: {
                    if (vfExec.empty()) return false;
                    // Flips only the innermost block, and does so at each OP_ELSE. A true OP_IF
                    // with parts A, B and C divided by two OP_ELSE therefore runs A and C.
                    vfExec.back() = !vfExec.back();
                } break;

                case OP_ENDIF: {
                    if (vfExec.empty()) return false;
                    vfExec.pop_back();
                } break;

                case OP_VERIFY: {
                    if (stack.size() < 1) return false;
                    if (CastToBool(stacktop(stack, -1)))
                        popstack(stack);
                    else
                        return false;
                } break;

                case OP_RETURN:
                    return false;

                //
                // Stack ops
                //
                case OP_TOALTSTACK: {
                    if (stack.size() < 1) return false;
                    altstack.push_back(stacktop(stack, -1));
                    popstack(stack);
                } break;

                case OP_FROMALTSTACK: {
                    if (altstack.size() < 1) return false;
                    stack.push_back(stacktop(altstack, -1));
                    popstack(altstack);
                } break;

                case OP_2DROP: {
                    // (x1 x2 -- )
                    if (stack.size() < 2) return false;
                    popstack(stack);
                    popstack(stack);
                } break;

                case OP_2DUP: {
                    // (x1 x2 -- x1 x2 x1 x2)
                    if (stack.size() < 2) return false;
                    // Both are copied before the first push: it moves the offsets by one (x2 goes
                    // from -1 to -2) and may reallocate the vector, which would leave references
                    // dangling.
                    valtype vch1 = stacktop(stack, -2);
                    valtype vch2 = stacktop(stack, -1);
                    stack.push_back(vch1);
                    stack.push_back(vch2);
                } break;

                case OP_3DUP: {
                    // (x1 x2 x3 -- x1 x2 x3 x1 x2 x3)
                    if (stack.size() < 3) return false;
                    valtype vch1 = stacktop(stack, -3);
                    valtype vch2 = stacktop(stack, -2);
                    valtype vch3 = stacktop(stack, -1);
                    stack.push_back(vch1);
                    stack.push_back(vch2);
                    stack.push_back(vch3);
                } break;

                case OP_2OVER: {
                    // (x1 x2 x3 x4 -- x1 x2 x3 x4 x1 x2)
                    if (stack.size() < 4) return false;
                    valtype vch1 = stacktop(stack, -4);
                    valtype vch2 = stacktop(stack, -3);
                    stack.push_back(vch1);
                    stack.push_back(vch2);
                } break;

                case OP_2ROT: {
                    // (x1 x2 x3 x4 x5 x6 -- x3 x4 x5 x6 x1 x2)
                    if (stack.size() < 6) return false;
                    valtype vch1 = stacktop(stack, -6);
                    valtype vch2 = stacktop(stack, -5);
                    // The range excludes its end, so exactly x1 and x2 go. Their copies had to be
                    // taken before this.
                    stack.erase(stack.end() - 6, stack.end() - 4);
                    stack.push_back(vch1);
                    stack.push_back(vch2);
                } break;

                case OP_2SWAP: {
                    // (x1 x2 x3 x4 -- x3 x4 x1 x2)
                    if (stack.size() < 4) return false;
                    // The first swap gives x3 x2 x1 x4, the second x3 x4 x1 x2. Swapping vectors
                    // exchanges their buffers and copies no bytes.
                    std::swap(stacktop(stack, -4), stacktop(stack, -2));
                    std::swap(stacktop(stack, -3), stacktop(stack, -1));
                } break;

                case OP_IFDUP: {
                    // (x -- x x) when x is true, (x -- x) otherwise
                    if (stack.size() < 1) return false;
                    valtype vch = stacktop(stack, -1);
                    if (CastToBool(vch)) stack.push_back(vch);
                } break;

                case OP_DEPTH: {
                    // ( -- stacksize)
                    CBigNum bn(static_cast<int64_t>(stack.size()));
                    // The size was taken before this push, so the count does not include itself;
                    // the alternative stack is not counted either.
                    stack.push_back(NumberElement(bn));
                } break;

                case OP_DROP: {
                    // (x -- )
                    if (stack.size() < 1) return false;
                    popstack(stack);
                } break;

                case OP_DUP: {
                    // (x -- x x)
                    if (stack.size() < 1) return false;
                    valtype vch = stacktop(stack, -1);
                    stack.push_back(vch);
                } break;

                case OP_NIP: {
                    // (x1 x2 -- x2)
                    if (stack.size() < 2) return false;
                    stack.erase(stack.end() - 2);
                } break;

                case OP_OVER: {
                    // (x1 x2 -- x1 x2 x1)
                    if (stack.size() < 2) return false;
                    valtype vch = stacktop(stack, -2);
                    stack.push_back(vch);
                } break;

                case OP_PICK:
                case OP_ROLL: {
                    // (xn ... x2 x1 x0 n -- xn ... x2 x1 x0 xn)
                    // (xn ... x2 x1 x0 n -- ... x2 x1 x0 xn)
                    if (stack.size() < 2) return false;
                    int n = CastToBigNum(stacktop(stack, -1)).GetInt();
                    popstack(stack);
                    // Checked after n itself was popped, so n counts from the element that was
                    // below it: 0 is the new top, and the largest usable n is the remaining size
                    // less one.
                    if (n < 0 || static_cast<size_t>(n) >= stack.size()) return false;
                    // With a b c left and n = 2, offset -3 reads a. OP_PICK gives a b c a, while
                    // OP_ROLL first erases a and gives b c a. The copy must be taken before the
                    // erase.
                    valtype vch = stacktop(stack, -n - 1);
                    if (opcode == OP_ROLL) stack.erase(stack.end() - n - 1);
                    stack.push_back(vch);
                } break;

                case OP_ROT: {
                    // (x1 x2 x3 -- x2 x3 x1)
                    if (stack.size() < 3) return false;
                    // x1 x2 x3 becomes x2 x1 x3 with the first swap and x2 x3 x1 with the second;
                    // the other order would give a different rotation.
                    std::swap(stacktop(stack, -3), stacktop(stack, -2));
                    std::swap(stacktop(stack, -2), stacktop(stack, -1));
                } break;

                case OP_SWAP: {
                    // (x1 x2 -- x2 x1)
                    if (stack.size() < 2) return false;
                    std::swap(stacktop(stack, -2), stacktop(stack, -1));
                } break;

                case OP_TUCK: {
                    // (x1 x2 -- x2 x1 x2)
                    if (stack.size() < 2) return false;
                    valtype vch = stacktop(stack, -1);
                    // Goes in below the top two elements, so x1 x2 becomes x2 x1 x2.
                    stack.insert(stack.end() - 2, vch);
                } break;

                case OP_SIZE: {
                    // (in -- in size)
                    if (stack.size() < 1) return false;
                    CBigNum bn(static_cast<int64_t>(stacktop(stack, -1).size()));
                    stack.push_back(NumberElement(bn));
                } break;

                //
                // Bitwise logic
                //
                case OP_EQUAL:
                case OP_EQUALVERIFY: {
                    // (x1 x2 -- bool)
                    if (stack.size() < 2) return false;
                    // Compares bytes, not numbers: 01 and 01 00 differ here, though OP_NUMEQUAL
                    // reads both as 1.
                    bool fEqual = (stacktop(stack, -2) == stacktop(stack, -1));
                    popstack(stack);
                    popstack(stack);
                    stack.push_back(fEqual ? vchTrue : vchFalse);
                    if (opcode == OP_EQUALVERIFY) {
                        if (fEqual)
                            popstack(stack);
                        else
                            return false;
                    }
                } break;

                //
                // Numeric
                //
                case OP_1ADD:
                case OP_1SUB:
                case OP_NEGATE:
                case OP_ABS:
                case OP_NOT:
                case OP_0NOTEQUAL: {
                    // (in -- out)
                    if (stack.size() < 1) return false;
                    // An operand longer than four bytes throws here and fails the script, before
                    // anything is popped.
                    CBigNum bn = CastToBigNum(stacktop(stack, -1));
                    switch (opcode) {
                    case OP_1ADD:
                        bn += bnOne;
                        break;
                    case OP_1SUB:
                        bn = bn - bnOne;
                        break;
                    case OP_NEGATE:
                        bn = -bn;
                        break;
                    case OP_ABS:
                        if (bn < bnZero) bn = -bn;
                        break;
                    case OP_NOT:
                        bn = CBigNum(bn == bnZero ? 1 : 0);
                        break;
                    case OP_0NOTEQUAL:
                        bn = CBigNum(bn != bnZero ? 1 : 0);
                        break;
                    default:
                        // The outer case lets in only the six opcodes handled above. One added
                        // there but not here would end the run as a failure instead of passing its
                        // input through unchanged.
                        throw std::runtime_error("invalid opcode");
                    }
                    popstack(stack);
                    stack.push_back(NumberElement(bn));
                } break;

                case OP_ADD:
                case OP_SUB:
                case OP_BOOLAND:
                case OP_BOOLOR:
                case OP_NUMEQUAL:
                case OP_NUMEQUALVERIFY:
                case OP_NUMNOTEQUAL:
                case OP_LESSTHAN:
                case OP_GREATERTHAN:
                case OP_LESSTHANOREQUAL:
                case OP_GREATERTHANOREQUAL:
                case OP_MIN:
                case OP_MAX: {
                    // (x1 x2 -- out)
                    if (stack.size() < 2) return false;
                    // The first operand is the deeper one, which matters for subtraction and the
                    // comparisons: 5 3 OP_SUB gives 2, and 5 3 OP_GREATERTHAN is true.
                    CBigNum bn1 = CastToBigNum(stacktop(stack, -2));
                    CBigNum bn2 = CastToBigNum(stacktop(stack, -1));
                    CBigNum bn;
                    switch (opcode) {
                    case OP_ADD:
                        bn = bn1 + bn2;
                        break;
                    case OP_SUB:
                        bn = bn1 - bn2;
                        break;
                    case OP_BOOLAND:
                        bn = CBigNum(bn1 != bnZero && bn2 != bnZero ? 1 : 0);
                        break;
                    case OP_BOOLOR:
                        bn = CBigNum(bn1 != bnZero || bn2 != bnZero ? 1 : 0);
                        break;
                    case OP_NUMEQUAL:
                    case OP_NUMEQUALVERIFY:
                        bn = CBigNum(bn1 == bn2 ? 1 : 0);
                        break;
                    case OP_NUMNOTEQUAL:
                        bn = CBigNum(bn1 != bn2 ? 1 : 0);
                        break;
                    case OP_LESSTHAN:
                        bn = CBigNum(bn1 < bn2 ? 1 : 0);
                        break;
                    case OP_GREATERTHAN:
                        bn = CBigNum(bn1 > bn2 ? 1 : 0);
                        break;
                    case OP_LESSTHANOREQUAL:
                        bn = CBigNum(bn1 <= bn2 ? 1 : 0);
                        break;
                    case OP_GREATERTHANOREQUAL:
                        bn = CBigNum(bn1 >= bn2 ? 1 : 0);
                        break;
                    case OP_MIN:
                        bn = (bn1 < bn2 ? bn1 : bn2);
                        break;
                    case OP_MAX:
                        bn = (bn1 > bn2 ? bn1 : bn2);
                        break;
                    default:
                        throw std::runtime_error("invalid opcode");
                    }
                    popstack(stack);
                    popstack(stack);
                    stack.push_back(NumberElement(bn));

                    // The result is already on the stack: true is taken off again so that the
                    // opcode leaves nothing, and false ends the run.
                    if (opcode == OP_NUMEQUALVERIFY) {
                        if (CastToBool(stacktop(stack, -1)))
                            popstack(stack);
                        else
                            return false;
                    }
                } break;

                case OP_WITHIN: {
                    // (x min max -- out)
                    if (stack.size() < 3) return false;
                    CBigNum bn1 = CastToBigNum(stacktop(stack, -3));
                    CBigNum bn2 = CastToBigNum(stacktop(stack, -2));
                    CBigNum bn3 = CastToBigNum(stacktop(stack, -1));
                    // The lower bound belongs to the range and the upper does not: with 5 and 10
                    // as bounds, 5 is within and 10 is not.
                    bool fValue = (bn2 <= bn1 && bn1 < bn3);
                    popstack(stack);
                    popstack(stack);
                    popstack(stack);
                    stack.push_back(fValue ? vchTrue : vchFalse);
                } break;

                //
                // Crypto
                //
                case OP_RIPEMD160:
                case OP_SHA1:
                case OP_SHA256:
                case OP_HASH160:
                case OP_HASH256: {
                    // (in -- hash)
                    if (stack.size() < 1) return false;
                    // A reference into the stack, not a copy, so the hash goes to a buffer of its
                    // own and the element is popped only once hashing is done.
                    const valtype& vch = stacktop(stack, -1);
                    // Sized before the call because the hash functions write through a bare
                    // pointer: 20 bytes for the RIPEMD-160 and SHA-1 results, 32 for the SHA-256
                    // ones.
                    valtype vchHash(
                        (opcode == OP_RIPEMD160 || opcode == OP_SHA1 || opcode == OP_HASH160) ? 20 : 32);
                    if (opcode == OP_RIPEMD160) {
                        RIPEMD160(vch.data(), vch.size(), vchHash.data());
                    } else if (opcode == OP_SHA1) {
                        SHA1(vch.data(), vch.size(), vchHash.data());
                    } else if (opcode == OP_SHA256) {
                        SHA256(vch.data(), vch.size(), vchHash.data());
                    } else if (opcode == OP_HASH160) {
                        uint160 hash160 = Hash160(vch.data(), vch.data() + vch.size());
                        std::copy(hash160.begin(), hash160.end(), vchHash.begin());
                    } else {
                        uint256 hash = DoubleSha256(vch.data(), vch.data() + vch.size());
                        std::copy(hash.begin(), hash.end(), vchHash.begin());
                    }
                    popstack(stack);
                    stack.push_back(vchHash);
                } break;

                // ReadOp has already moved pc past the separator, so the script code starts with
                // the opcode after it. A separator in a branch not taken changes nothing.
                case OP_CODESEPARATOR: {
                    // Signature checks after this point sign the script from here on.
                    pbegincodehash = pc;
                } break;

                case OP_CHECKSIG:
                case OP_CHECKSIGVERIFY: {
                    // (sig pubkey -- bool)
                    if (stack.size() < 2) return false;
                    valtype vchSig = stacktop(stack, -2);
                    valtype vchPubKey = stacktop(stack, -1);

                    // The script code from the last executed code separator on, without any push
                    // of the signature itself (a signature cannot sign itself).
                    CScript scriptCode(pbegincodehash, pend);
                    // The signature is searched for as operator<< writes it, with its hash type
                    // byte still attached.
                    scriptCode.DeleteMatches(CScript() << vchSig);

                    // A signature that fails does not end the run by itself: OP_CHECKSIG leaves
                    // false for the script to act on, and only the VERIFY form stops.
                    bool fSuccess = CheckSignature(vchSig, vchPubKey, scriptCode, txTo, nIn, nHashType);

                    popstack(stack);
                    popstack(stack);
                    stack.push_back(fSuccess ? vchTrue : vchFalse);
                    if (opcode == OP_CHECKSIGVERIFY) {
                        if (fSuccess)
                            popstack(stack);
                        else
                            return false;
                    }
                } break;

                // i is the depth reached so far, counted from the top. For two signatures and
                // three keys, the key count is at 1, the keys start at ikey = 2, the signature
                // count is at 5, the signatures start at isig = 6, and i ends at 8 with the extra
                // element. Each size check comes before the elements it covers are read.
                case OP_CHECKMULTISIG:
                case OP_CHECKMULTISIGVERIFY: {
                    // ([extra] [sig ...] sigcount [pubkey ...] keycount -- bool)
                    int i = 1;
                    if (static_cast<int>(stack.size()) < i) return false;

                    int nKeysCount = CastToBigNum(stacktop(stack, -i)).GetInt();
                    if (nKeysCount < 0 || nKeysCount > MAX_PUBKEYS_PER_MULTISIG) return false;
                    // The keys are charged by the stated count, before any signature is checked
                    // and however few checks follow. With 190 opcodes counted so far, 11 keys
                    // still pass and 12 do not.
                    nOpCount += nKeysCount;
                    if (nOpCount > MAX_OPS_PER_SCRIPT) return false;
                    int ikey = ++i;
                    i += nKeysCount;
                    if (static_cast<int>(stack.size()) < i) return false;

                    int nSigsCount = CastToBigNum(stacktop(stack, -i)).GetInt();
                    // No more signatures than keys. A count of zero is allowed: the matching loop
                    // then does not run and the result is true.
                    if (nSigsCount < 0 || nSigsCount > nKeysCount) return false;
                    int isig = ++i;
                    i += nSigsCount;
                    // i now also counts the extra element below the signatures.
                    if (static_cast<int>(stack.size()) < i) return false;

                    CScript scriptCode(pbegincodehash, pend);
                    // All the signatures are taken out before the first check, so that each is
                    // checked against the same script code.
                    for (int k = 0; k < nSigsCount; k++) {
                        const valtype& vchSig = stacktop(stack, -isig - k);
                        scriptCode.DeleteMatches(CScript() << vchSig);
                    }

                    bool fSuccess = true;
                    // Walks signatures and keys from the top down, trying each key at most once,
                    // so the signatures must stand in the order of their keys. With keys k1 k2 k3
                    // and signatures by k1 and k3, k3 matches, k2 is passed over and k1 matches.
                    // With the signatures the other way round, k3 and k2 both fail the top one,
                    // and two signatures against one key end the loop.
                    while (fSuccess && nSigsCount > 0) {
                        const valtype& vchSig = stacktop(stack, -isig);
                        const valtype& vchPubKey = stacktop(stack, -ikey);

                        if (CheckSignature(vchSig, vchPubKey, scriptCode, txTo, nIn, nHashType)) {
                            isig++;
                            nSigsCount--;
                        }
                        // The key is used up whether it matched or not; only a match moves on to
                        // the next signature.
                        ikey++;
                        nKeysCount--;

                        // More signatures left than keys: they can no longer all match.
                        if (nSigsCount > nKeysCount) fSuccess = false;
                    }

                    // The counts, the keys, the signatures and the extra element; the extra
                    // element is never looked at.
                    for (int k = 0; k < i; k++)
                        popstack(stack);
                    stack.push_back(fSuccess ? vchTrue : vchFalse);

                    if (opcode == OP_CHECKMULTISIGVERIFY) {
                        if (fSuccess)
                            popstack(stack);
                        else
                            return false;
                    }
                } break;

                // An opcode between OP_IF and OP_ENDIF without a case of its own ends here even in
                // a branch not taken. The others fail the script only when they are executed.
                default:
                    // OP_RESERVED, OP_VER, OP_VERIF, OP_VERNOTIF, OP_RESERVED1, OP_RESERVED2 and
                    // everything above OP_NOP10.
                    return false;
                }
            }

            // The two stacks together, after every opcode carried out or passed over.
            if (stack.size() + altstack.size() > MAX_STACK_ELEMENTS) return false;
        }
    } catch (const std::bad_alloc&) {
        // Running out of memory says nothing about the script: judging it invalid could mark a
        // valid block invalid for good. The failure goes up and stops the node.
        throw;
    } catch (...) {
        // The throws of CastToBigNum, stacktop and popstack end here and simply make the script
        // invalid.
        return false;
    }

    // A conditional left open at the end of the script is a failure, so a block cannot continue
    // into the next script.
    if (!vfExec.empty()) return false;

    return true;
}

// Builds the hash a signature covers by cutting a copy of the transaction down to the parts its
// hash type commits to. The script code is passed by value because it is edited here too.
uint256 SignatureHash(CScript scriptCode, const CTransaction& txTo, unsigned int nIn, int nHashType)
{
    if (nIn >= txTo.vin.size()) {
        LogError("SignatureHash() : nIn=%d out of range", static_cast<int>(nIn));
        return uint256(1);
    }
    CTransaction txTmp(txTo);

    // Code separators at operation boundaries are not signed.
    scriptCode.DeleteMatches(CScript() << OP_CODESEPARATOR);

    // The other inputs' scripts are blanked; the input being signed carries the script code.
    for (unsigned int i = 0; i < txTmp.vin.size(); i++)
        txTmp.vin[i].scriptSig = CScript();
    // Has to follow the loop, which blanks this input as well.
    txTmp.vin[nIn].scriptSig = scriptCode;

    // The low five bits choose how outputs and sequence numbers are covered; values other than
    // these two leave them all in the hash. HASHTYPE_ANYONECANPAY is a separate flag, tested
    // below, and combines with any of them.
    if ((nHashType & 0x1f) == HASHTYPE_NONE) {
        // No outputs; the other inputs may be updated.
        txTmp.vout.clear();
        // With their sequence numbers zeroed, the other inputs can change them without changing
        // this hash. The signed input keeps its own.
        for (unsigned int i = 0; i < txTmp.vin.size(); i++)
            if (i != nIn) txTmp.vin[i].nSequence = 0;
    } else if ((nHashType & 0x1f) == HASHTYPE_SINGLE) {
        // Only the output of the same index.
        unsigned int nOut = nIn;
        if (nOut >= txTmp.vout.size()) {
            LogError("SignatureHash() : nOut=%d out of range", static_cast<int>(nOut));
            return uint256(1);
        }
        // For input 2 of a transaction with five outputs, three remain: 0 and 1 are replaced by
        // default outputs, and 2 keeps its content and its position.
        txTmp.vout.resize(nOut + 1);
        for (unsigned int i = 0; i < nOut; i++)
            txTmp.vout[i] = CTxOut();
        for (unsigned int i = 0; i < txTmp.vin.size(); i++)
            if (i != nIn) txTmp.vin[i].nSequence = 0;
    }

    // Comes after the steps above because they find the signed input at nIn. Here it moves to the
    // front before the list is cut to one, or an input with nIn above 0 would be cut away.
    if (nHashType & HASHTYPE_ANYONECANPAY) {
        // Only the input being signed.
        txTmp.vin[0] = txTmp.vin[nIn];
        txTmp.vin.resize(1);
    }

    CDataStream ss(SERIAL_HASH, 0);
    // Room set aside to save reallocations, not a limit on the transaction's size.
    ss.reserve(10000);
    // The hash type is part of what is hashed, so a signature made for one type does not hold when
    // its last byte is changed to another.
    ss << txTmp << static_cast<int32_t>(nHashType);
    return DoubleSha256(ss.begin(), ss.end());
}

// The signature carries its hash type as its last byte, which is taken off here; hence the copy by
// value. An empty signature must be refused before that byte is read.
bool CheckSignature(valtype vchSig, const valtype& vchPubKey, const CScript& scriptCode,
                    const CTransaction& txTo, unsigned int nIn, int nHashType)
{
    if (vchSig.empty()) return false;
    // Zero accepts the type the signature names. Any other value demands exactly that type: when 1
    // is asked for, a signature ending in 0x81 is refused.
    if (nHashType == 0)
        nHashType = vchSig.back();
    else if (nHashType != vchSig.back())
        return false;
    vchSig.pop_back();

    uint256 hash = SignatureHash(scriptCode, txTo, nIn, nHashType);

    CSigCache& sigcache = GetSigCache();
    // Only successful checks are stored, so a hit can stand in for the verification. The type byte
    // is missing from the entry but still counts, through the hash.
    if (sigcache.Contains(hash, vchSig, vchPubKey)) return true;

    // Verified without the cache lock.
    CKey key;
    if (!key.SetPubKey(vchPubKey)) return false;
    if (!key.Verify(hash, vchSig)) return false;

    // Failures return before this point and are not remembered, so a bad signature is verified
    // anew each time.
    sigcache.Set(hash, vchSig, vchPubKey);
    return true;
}

// The two scripts run one after the other, not joined into one: only the main stack passes between
// them, while open conditionals, the alternative stack and the opcode count do not. A true element
// on top is enough; others may lie below it.
bool VerifyInputScripts(const CScript& scriptSig, const CScript& scriptPubKey, const CTransaction& txTo,
                        unsigned int nIn, bool fCheckP2SH, int nHashType)
{
    std::vector<valtype> stack, stackCopy;
    if (!EvaluateScript(stack, scriptSig, txTo, nIn, nHashType)) return false;
    // Saved before scriptPubKey runs, because that run consumes the redeem script, which is needed
    // again below.
    if (fCheckP2SH) stackCopy = stack;
    if (!EvaluateScript(stack, scriptPubKey, txTo, nIn, nHashType)) return false;
    if (stack.empty()) return false;
    if (!CastToBool(stack.back())) return false;

    if (fCheckP2SH && scriptPubKey.IsP2SH()) {
        // The scriptSig may hold pushes only; its last push is the redeem script.
        if (!scriptSig.HasOnlyPushes()) return false;
        // Never empty here: OP_HASH160 at the start of scriptPubKey needed an element.
        if (stackCopy.empty()) return false;
        // Copied out because the next pop destroys the element. The redeem script then runs on
        // what lay beneath it, not on itself. Having been a single push, it is at most 520 bytes
        // long.
        const valtype vchRedeem = stackCopy.back();
        CScript scriptRedeem(vchRedeem.data(), vchRedeem.data() + vchRedeem.size());
        popstack(stackCopy);

        // Done once only: a redeem script that itself has the script-hash form is run as an
        // ordinary script. It has its own opcode count, and its result replaces that of the first
        // run.
        if (!EvaluateScript(stackCopy, scriptRedeem, txTo, nIn, nHashType)) return false;
        if (stackCopy.empty()) return false;
        return CastToBool(stackCopy.back());
    }

    return true;
}

// Checks one input of txTo against txFrom, which must be the transaction that input spends; a
// different one gives false rather than a check against the wrong output.
bool VerifySignature(const CTransaction& txFrom, const CTransaction& txTo, unsigned int nIn, bool fCheckP2SH,
                     int nHashType)
{
    // A caller's breach stops the program in every build, before any input is read.
    ALWAYS_ASSERT(nIn < txTo.vin.size());
    const CTxIn& txin = txTo.vin[nIn];
    // The output index comes from the spending transaction and may be anything, so it is bounded
    // before it is used on txFrom.vout. It also costs less than the hash, so it goes first.
    if (txin.prevout.n >= txFrom.vout.size()) return false;
    if (txin.prevout.hash != txFrom.GetHash()) return false;
    const CTxOut& txout = txFrom.vout[txin.prevout.n];

    return VerifyInputScripts(txin.scriptSig, txout.scriptPubKey, txTo, nIn, fCheckP2SH, nHashType);
}
