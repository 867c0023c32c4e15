/*
 * Encodes, decodes and renders scripts held as plain bytes. The append operators build a script
 * one operation at a time, and pushes of variable length get their length prefix from AppendPush.
 * Going the other way, ReadOpRaw alone knows how an operation is laid out: the signature-operation
 * counts, the push-only test, the deletion of matches and the text form all step through a script
 * with it, directly or through ReadOp. They stop at the first operation it can't read, and each
 * decides for itself what a malformed script means. No state is kept outside the script itself.
 */
#include "script/script.h"

#include "crypto/bignum.h"
#include "util/check.h"
#include "util/strencodings.h"
#include "util/uint256.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

// Small numbers are named by their digits, so that ToString shows OP_5 just like a pushed number
// 5. The direct pushes, whose opcode is itself the data length, have no case here and come out as
// OP_UNKNOWN; ToString prints the data of such pushes and never asks for their name. The result is
// a string literal, which the caller must not free.
const char* GetOpcodeName(int opcode)
{
    switch (opcode) {
    // pushes
    case OP_0:
        return "0";
    case OP_PUSHDATA1:
        return "OP_PUSHDATA1";
    case OP_PUSHDATA2:
        return "OP_PUSHDATA2";
    case OP_PUSHDATA4:
        return "OP_PUSHDATA4";
    case OP_MINUS1:
        return "-1";
    case OP_RESERVED:
        return "OP_RESERVED";
    case OP_1:
        return "1";
    case OP_2:
        return "2";
    case OP_3:
        return "3";
    case OP_4:
        return "4";
    case OP_5:
        return "5";
    case OP_6:
        return "6";
    case OP_7:
        return "7";
    case OP_8:
        return "8";
    case OP_9:
        return "9";
    case OP_10:
        return "10";
    case OP_11:
        return "11";
    case OP_12:
        return "12";
    case OP_13:
        return "13";
    case OP_14:
        return "14";
    case OP_15:
        return "15";
    case OP_16:
        return "16";

    // flow control
    case OP_NOP:
        return "OP_NOP";
    case OP_VER:
        return "OP_VER";
    case OP_IF:
        return "OP_IF";
    case OP_NOTIF:
        return "OP_NOTIF";
    case OP_VERIF:
        return "OP_VERIF";
    case OP_VERNOTIF:
        return "OP_VERNOTIF";
    case OP_ELSE:
        return "OP_ELSE";
    case OP_ENDIF:
        return "OP_ENDIF";
    case OP_VERIFY:
        return "OP_VERIFY";
    case OP_RETURN:
        return "OP_RETURN";

    // stack
    case OP_TOALTSTACK:
        return "OP_TOALTSTACK";
    case OP_FROMALTSTACK:
        return "OP_FROMALTSTACK";
    case OP_2DROP:
        return "OP_2DROP";
    case OP_2DUP:
        return "OP_2DUP";
    case OP_3DUP:
        return "OP_3DUP";
    case OP_2OVER:
        return "OP_2OVER";
    case OP_2ROT:
        return "OP_2ROT";
    case OP_2SWAP:
        return "OP_2SWAP";
    case OP_IFDUP:
        return "OP_IFDUP";
    case OP_DEPTH:
        return "OP_DEPTH";
    case OP_DROP:
        return "OP_DROP";
    case OP_DUP:
        return "OP_DUP";
    case OP_NIP:
        return "OP_NIP";
    case OP_OVER:
        return "OP_OVER";
    case OP_PICK:
        return "OP_PICK";
    case OP_ROLL:
        return "OP_ROLL";
    case OP_ROT:
        return "OP_ROT";
    case OP_SWAP:
        return "OP_SWAP";
    case OP_TUCK:
        return "OP_TUCK";

    // splice
    case OP_CAT:
        return "OP_CAT";
    case OP_SUBSTR:
        return "OP_SUBSTR";
    case OP_LEFT:
        return "OP_LEFT";
    case OP_RIGHT:
        return "OP_RIGHT";
    case OP_SIZE:
        return "OP_SIZE";

    // bit logic
    case OP_INVERT:
        return "OP_INVERT";
    case OP_AND:
        return "OP_AND";
    case OP_OR:
        return "OP_OR";
    case OP_XOR:
        return "OP_XOR";
    case OP_EQUAL:
        return "OP_EQUAL";
    case OP_EQUALVERIFY:
        return "OP_EQUALVERIFY";
    case OP_RESERVED1:
        return "OP_RESERVED1";
    case OP_RESERVED2:
        return "OP_RESERVED2";

    // numbers
    case OP_1ADD:
        return "OP_1ADD";
    case OP_1SUB:
        return "OP_1SUB";
    case OP_2MUL:
        return "OP_2MUL";
    case OP_2DIV:
        return "OP_2DIV";
    case OP_NEGATE:
        return "OP_NEGATE";
    case OP_ABS:
        return "OP_ABS";
    case OP_NOT:
        return "OP_NOT";
    case OP_0NOTEQUAL:
        return "OP_0NOTEQUAL";
    case OP_ADD:
        return "OP_ADD";
    case OP_SUB:
        return "OP_SUB";
    case OP_MUL:
        return "OP_MUL";
    case OP_DIV:
        return "OP_DIV";
    case OP_MOD:
        return "OP_MOD";
    case OP_LSHIFT:
        return "OP_LSHIFT";
    case OP_RSHIFT:
        return "OP_RSHIFT";
    case OP_BOOLAND:
        return "OP_BOOLAND";
    case OP_BOOLOR:
        return "OP_BOOLOR";
    case OP_NUMEQUAL:
        return "OP_NUMEQUAL";
    case OP_NUMEQUALVERIFY:
        return "OP_NUMEQUALVERIFY";
    case OP_NUMNOTEQUAL:
        return "OP_NUMNOTEQUAL";
    case OP_LESSTHAN:
        return "OP_LESSTHAN";
    case OP_GREATERTHAN:
        return "OP_GREATERTHAN";
    case OP_LESSTHANOREQUAL:
        return "OP_LESSTHANOREQUAL";
    case OP_GREATERTHANOREQUAL:
        return "OP_GREATERTHANOREQUAL";
    case OP_MIN:
        return "OP_MIN";
    case OP_MAX:
        return "OP_MAX";
    case OP_WITHIN:
        return "OP_WITHIN";

    // crypto
    case OP_RIPEMD160:
        return "OP_RIPEMD160";
    case OP_SHA1:
        return "OP_SHA1";
    case OP_SHA256:
        return "OP_SHA256";
    case OP_HASH160:
        return "OP_HASH160";
    case OP_HASH256:
        return "OP_HASH256";
    case OP_CODESEPARATOR:
        return "OP_CODESEPARATOR";
    case OP_CHECKSIG:
        return "OP_CHECKSIG";
    case OP_CHECKSIGVERIFY:
        return "OP_CHECKSIGVERIFY";
    case OP_CHECKMULTISIG:
        return "OP_CHECKMULTISIG";
    case OP_CHECKMULTISIGVERIFY:
        return "OP_CHECKMULTISIGVERIFY";

    // no effect
    case OP_NOP1:
        return "OP_NOP1";
    case OP_NOP2:
        return "OP_NOP2";
    case OP_NOP3:
        return "OP_NOP3";
    case OP_NOP4:
        return "OP_NOP4";
    case OP_NOP5:
        return "OP_NOP5";
    case OP_NOP6:
        return "OP_NOP6";
    case OP_NOP7:
        return "OP_NOP7";
    case OP_NOP8:
        return "OP_NOP8";
    case OP_NOP9:
        return "OP_NOP9";
    case OP_NOP10:
        return "OP_NOP10";

    // template placeholders with a name of their own
    case OP_PUBKEYHASH:
        return "OP_PUBKEYHASH";
    case OP_PUBKEY:
        return "OP_PUBKEY";

    // Also the value ReadOpRaw leaves in its output when it fails.
    case OP_INVALIDOPCODE:
        return "OP_INVALIDOPCODE";
    default:
        return "OP_UNKNOWN";
    }
}

// Elements of up to 4 bytes print as decimal numbers, longer ones as hex. Empty gives "0", 0x85
// gives "-5", and the two bytes 01 80 give "-1": the magnitude 0x8001 loses its sign bit 0x8000
// and leaves 1. Negative zero (0x80) prints as "0".
std::string ScriptValueText(const std::vector<unsigned char>& vch)
{
    if (vch.size() <= 4) {
        // Little-endian magnitude, the top bit of the last byte the sign.
        uint32_t nMagnitude = 0;
        for (size_t i = 0; i < vch.size(); i++)
            nMagnitude |= static_cast<uint32_t>(vch[i]) << (8 * i);
        bool fNegative = false;
        if (!vch.empty() && (vch.back() & 0x80)) {
            fNegative = true;
            // The sign bit sits in the last byte present, not always in bit 31, so the shift
            // follows the element's length.
            nMagnitude &= ~(static_cast<uint32_t>(0x80) << (8 * (vch.size() - 1)));
        }
        // At most 31 bits of magnitude remain, so the value fits an int.
        int nValue = static_cast<int>(nMagnitude);
        if (fNegative) nValue = -nValue;
        char buf[16];
        snprintf(buf, sizeof(buf), "%d", nValue);
        return buf;
    }
    return BytesToHex(vch);
}

namespace {

// Reads one operation from [pc, pend); the workhorse of CScript::ReadOp and the walkers below.
// Without pvchRet nothing is allocated.
bool ReadOpRaw(const unsigned char*& pc, const unsigned char* pend, ScriptOpcode& opcodeRet,
               std::vector<unsigned char>* pvchRet)
{
    // Set before anything is read, so every failing return leaves this value and empty data
    // behind.
    opcodeRet = OP_INVALIDOPCODE;
    if (pvchRet) pvchRet->clear();
    // The end of the script gives false just like a truncated operation; callers that must tell
    // them apart test for the end before the call.
    if (pc >= pend) return false;

    // From here on pc moves even if the read fails later: it then stands behind the opcode and any
    // length bytes already read. A caller can't resume from there and has to stop.
    unsigned int opcode = *pc++;
    if (opcode <= OP_PUSHDATA4) {
        uint32_t nSize = 0;
        if (opcode < OP_PUSHDATA1) {
            // OP_0 takes this path with a size of 0, which makes it a push of empty data.
            nSize = opcode;
        } else if (opcode == OP_PUSHDATA1) {
            if (pend - pc < 1) return false;
            nSize = pc[0];
            pc += 1;
        } else if (opcode == OP_PUSHDATA2) {
            if (pend - pc < 2) return false;
            nSize = static_cast<uint32_t>(pc[0]) | (static_cast<uint32_t>(pc[1]) << 8);
            pc += 2;
        } else {
            if (pend - pc < 4) return false;
            nSize = static_cast<uint32_t>(pc[0]) | (static_cast<uint32_t>(pc[1]) << 8) |
                    (static_cast<uint32_t>(pc[2]) << 16) | (static_cast<uint32_t>(pc[3]) << 24);
            pc += 4;
        }
        // The bytes left are compared with the size before pc is moved. A four-byte length can
        // claim almost 4 GiB, and adding that to pc first could carry the pointer far outside the
        // script.
        if (static_cast<uint64_t>(pend - pc) < nSize) return false;
        if (pvchRet) pvchRet->assign(pc, pc + nSize);
        pc += nSize;
    }
    // Bytes without a named opcode are passed on as well; refusing them is up to the caller.
    opcodeRet = static_cast<ScriptOpcode>(opcode);
    return true;
}

} // namespace

// Picks the prefix by length alone: a single byte 05 becomes 01 05, not OP_5, and empty data
// becomes the one byte of OP_0. Lengths are little-endian, so 300 bytes (0x012c) start with
// OP_PUSHDATA2 2c 01. pdata must not point into this script, since the push_back calls may move
// its storage before the data is copied.
void CScript::AppendPush(const unsigned char* pdata, size_t nSize)
{
    if (nSize < OP_PUSHDATA1) {
        push_back(static_cast<unsigned char>(nSize));
    } else if (nSize <= 0xff) {
        push_back(OP_PUSHDATA1);
        push_back(static_cast<unsigned char>(nSize));
    } else if (nSize <= 0xffff) {
        push_back(OP_PUSHDATA2);
        push_back(static_cast<unsigned char>(nSize & 0xff));
        push_back(static_cast<unsigned char>((nSize >> 8) & 0xff));
    } else {
        push_back(OP_PUSHDATA4);
        for (int i = 0; i < 4; i++)
            push_back(static_cast<unsigned char>((nSize >> (8 * i)) & 0xff));
    }
    insert(end(), pdata, pdata + nSize);
}

CScript& CScript::operator<<(ScriptOpcode opcode)
{
    // Checked before the cast, which would otherwise cut a larger value down to some other opcode.
    // The script is unchanged when this throws.
    if (opcode < 0 || opcode > 0xff) throw std::runtime_error("CScript::operator<<() : invalid opcode");
    push_back(static_cast<unsigned char>(opcode));
    return *this;
}

// Only 1 to 16 get a one-byte opcode. Every other value, -1 included, is pushed as data in the
// bytes CBigNum gives; OP_MINUS1 is not used.
CScript& CScript::operator<<(int64_t n)
{
    if (n >= 1 && n <= 16) {
        push_back(static_cast<unsigned char>(OP_1 + (n - 1)));
        return *this;
    }
    return *this << CBigNum(n);
}

CScript& CScript::operator<<(const std::vector<unsigned char>& vch)
{
    AppendPush(vch.data(), vch.size());
    return *this;
}

CScript& CScript::operator<<(const CBigNum& bn)
{
    std::vector<unsigned char> vch = bn.GetLEBytes();
    AppendPush(vch.data(), vch.size());
    return *this;
}

// Pushes the 20 raw bytes in storage order behind a length byte of 0x14, the form IsP2SH looks
// for.
CScript& CScript::operator<<(const uint160& value)
{
    AppendPush(value.begin(), value.end() - value.begin());
    return *this;
}

// pc must be an iterator of this script. It is written back on failure too, so it moves just as
// ReadOpRaw leaves it.
bool CScript::ReadOp(const_iterator& pc, ScriptOpcode& opcodeRet) const
{
    const unsigned char* p = data() + (pc - begin());
    bool fOk = ReadOpRaw(p, data() + size(), opcodeRet, nullptr);
    pc = begin() + (p - data());
    return fOk;
}

bool CScript::ReadOp(const_iterator& pc, ScriptOpcode& opcodeRet, std::vector<unsigned char>& vchRet) const
{
    const unsigned char* p = data() + (pc - begin());
    bool fOk = ReadOpRaw(p, data() + size(), opcodeRet, &vchRet);
    pc = begin() + (p - data());
    return fOk;
}

// Relies on OP_1 to OP_16 being consecutive: 3 gives OP_1 + 2, which is OP_3. A number outside 0
// to 16 stops the program, so check values from outside first.
ScriptOpcode CScript::EncodeSmallNumber(int n)
{
    ALWAYS_ASSERT(n >= 0 && n <= 16);
    if (n == 0) return OP_0;
    return static_cast<ScriptOpcode>(OP_1 + n - 1);
}

// Inverse of EncodeSmallNumber. Any other opcode stops the program, which is why GetSigOpCount
// tests the range before calling.
int CScript::DecodeSmallNumber(ScriptOpcode opcode)
{
    if (opcode == OP_0) return 0;
    ALWAYS_ASSERT(opcode >= OP_1 && opcode <= OP_16);
    return static_cast<int>(opcode) - static_cast<int>(OP_1 - 1);
}

// Counts by position in the script, whether or not a branch would run, and skips bytes inside push
// data. A multisig costs 20 unless fAccurate is set and the operation just before it is OP_1 to
// OP_16: with OP_3 in front it counts 3, but with the 3 pushed as data (01 03) it still counts 20.
unsigned int CScript::GetSigOpCount(bool fAccurate) const
{
    unsigned int n = 0;
    const unsigned char* pc = data();
    const unsigned char* pend = data() + size();
    ScriptOpcode lastOpcode = OP_INVALIDOPCODE;
    while (pc < pend) {
        ScriptOpcode opcode;
        // A malformed tail ends the count but keeps what was found before it.
        if (!ReadOpRaw(pc, pend, opcode, nullptr)) break;
        if (opcode == OP_CHECKSIG || opcode == OP_CHECKSIGVERIFY) {
            n++;
        } else if (opcode == OP_CHECKMULTISIG || opcode == OP_CHECKMULTISIGVERIFY) {
            if (fAccurate && lastOpcode >= OP_1 && lastOpcode <= OP_16)
                n += DecodeSmallNumber(lastOpcode);
            else
                n += 20;
        }
        lastOpcode = opcode;
    }
    return n;
}

// Called on the output's script, with the scriptSig that spends it. An empty scriptSig gives 0,
// and so does one ending in OP_1 to OP_16, because ReadOp clears the data for operations that
// carry none.
unsigned int CScript::CountP2SHSigOps(const CScript& scriptSig) const
{
    if (!IsP2SH()) return GetSigOpCount(true);

    // The redeem script is the data of the scriptSig's last push.
    std::vector<unsigned char> vchData;
    const_iterator pc = scriptSig.begin();
    while (pc < scriptSig.end()) {
        ScriptOpcode opcode;
        if (!scriptSig.ReadOp(pc, opcode, vchData)) return 0;
        // With the pay-to-script-hash check on, a scriptSig that isn't push-only fails anyway, so
        // its redeem script isn't counted.
        if (opcode > OP_16) return 0;
    }
    CScript subscript(vchData.data(), vchData.data() + vchData.size());
    return subscript.GetSigOpCount(true);
}

// Compares exact bytes: opcode, length byte, 20 hash bytes and OP_EQUAL make 23. The same hash
// pushed with OP_PUSHDATA1 takes 24 bytes and doesn't match. The size test comes first and keeps
// the indexes in range.
bool CScript::IsP2SH() const
{
    return size() == 23 && (*this)[0] == OP_HASH160 && (*this)[1] == 0x14 && (*this)[22] == OP_EQUAL;
}

bool CScript::HasOnlyPushes() const
{
    const unsigned char* pc = data();
    const unsigned char* pend = data() + size();
    while (pc < pend) {
        ScriptOpcode opcode;
        if (!ReadOpRaw(pc, pend, opcode, nullptr)) return false;
        // OP_RESERVED lies below OP_1 and so passes as a push here. An empty script passes too.
        if (opcode > OP_16) return false;
    }
    return true;
}

// Returns the number of deletions. With pattern 51, the script 02 51 51 51 loses only its last
// byte, as the first two 51 are the data of a push. Only the start of a match has to be a
// boundary; its end isn't checked.
int CScript::DeleteMatches(const CScript& pattern)
{
    int nFound = 0;
    // An empty pattern would match forever without shortening the script.
    if (pattern.empty()) return nFound;
    // The cursor only ever stands on an operation boundary of the script as it reads after the
    // deletions so far, so bytes inside push data are never taken for a match.
    size_t nPos = 0;
    while (true) {
        // Repeated at the same position, because a deletion can bring the next match right under
        // the cursor. nPos never exceeds the size, so the subtraction can't wrap.
        while (size() - nPos >= pattern.size() &&
               std::equal(pattern.begin(), pattern.end(), begin() + static_cast<ptrdiff_t>(nPos))) {
            erase(begin() + static_cast<ptrdiff_t>(nPos),
                  begin() + static_cast<ptrdiff_t>(nPos + pattern.size()));
            nFound++;
        }
        const unsigned char* pc = data() + nPos;
        ScriptOpcode opcode;
        // Ends the loop at the end of the script or at a malformed operation, whose start has
        // already been compared with the pattern.
        if (!ReadOpRaw(pc, data() + size(), opcode, nullptr)) break;
        nPos = static_cast<size_t>(pc - data());
    }
    return nFound;
}

// Meant for reading, not for parsing back: OP_2 and a push of the byte 02 both print as "2". A
// truncated operation ends the text with "[error]" after everything decoded so far.
std::string CScript::ToString() const
{
    std::string str;
    std::vector<unsigned char> vch;
    const_iterator pc = begin();
    while (pc < end()) {
        if (!str.empty()) str += " ";
        ScriptOpcode opcode;
        if (!ReadOp(pc, opcode, vch)) {
            str += "[error]";
            return str;
        }
        if (opcode <= OP_PUSHDATA4)
            str += ScriptValueText(vch);
        else
            str += GetOpcodeName(opcode);
    }
    return str;
}
