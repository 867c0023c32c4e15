/*
 * Implements the identity hash, the context-free checks and the log text of transactions. GetHash
 * and RemembersHash share a remembered pair of serialized bytes and hash, and trust it only after
 * serializing the transaction again through a comparing stream. When the bytes differ, GetHash
 * serializes into a new vector, hashes that and publishes the new pair. CheckTransaction and
 * GetValueOut both guard the output sum, but the first reports failure by its result and penalty
 * points, the second by an exception.
 */
#include "script/transaction.h"

#include "crypto/hash.h"
#include "util/log.h"
#include "util/strencodings.h"

#include <cinttypes>
#include <cstring>
#include <memory>
#include <set>

std::string COutPoint::ToString() const
{
    // The cast makes the index of a null reference, 4294967295, print as -1.
    return FormatString("COutPoint(%s, %d)", hash.ToHexPrefix(10).c_str(), (int)n);
}

std::string CTxIn::ToString() const
{
    std::string str = "CTxIn(";
    str += prevout.ToString();
    // A null prevout marks a coinbase input, whose script is free data, so it is printed in full
    // as hex rather than as operations cut to 24 characters.
    if (prevout.IsNull())
        str += FormatString(", coinbase %s", BytesToHex(scriptSig.begin(), scriptSig.end()).c_str());
    else
        str += FormatString(", scriptSig=%s", scriptSig.ToString().substr(0, 24).c_str());
    if (nSequence != SEQUENCE_FINAL) str += FormatString(", nSequence=%u", nSequence);
    str += ")";
    return str;
}

std::string CTxOut::ToString() const
{
    // Scripts of up to 5 bytes are reported as an error whatever the amount; the null output with
    // its empty script falls under this.
    if (scriptPubKey.size() <= 5) return "CTxOut(error)";
    // The remainder is padded to 8 digits so that the decimal places line up: 150000000 units
    // print as 1.50000000 and 5 units as 0.00000005.
    return FormatString("CTxOut(nValue=%" PRId64 ".%08" PRId64 ", scriptPubKey=%s)", nValue / COIN_UNITS,
                        nValue % COIN_UNITS, scriptPubKey.ToString().substr(0, 30).c_str());
}

namespace {

// A write-only stream that appends the bytes to a vector.
class CByteAppender
{
    // Held by reference, so the vector must outlive the stream, and the bytes go after whatever it
    // already contains.
    std::vector<unsigned char>& vch;
    int nType;
    int nVersion;

public:
    CByteAppender(std::vector<unsigned char>& vchIn, int nTypeIn, int nVersionIn)
        : vch(vchIn), nType(nTypeIn), nVersion(nVersionIn)
    {
    }
    void write(const char* pch, std::ptrdiff_t n)
    {
        ALWAYS_ASSERT(n >= 0);
        vch.insert(vch.end(), reinterpret_cast<const unsigned char*>(pch),
                   reinterpret_cast<const unsigned char*>(pch) + n);
    }
    template <typename T> CByteAppender& operator<<(const T& obj)
    {
        ::Serialize(*this, obj, nType, nVersion);
        return *this;
    }
    int GetType() const { return nType; }
    int GetVersion() const { return nVersion; }
};

// A write-only stream that compares what is written with the given bytes, without copying it.
class CByteComparer
{
    // Points into the caller's vector, which must stay alive and unchanged while the comparison
    // runs.
    const unsigned char* pNext;
    const unsigned char* pEnd;
    // Once false it stays false, and later writes return at once without comparing.
    bool fSame = true;
    int nType;
    int nVersion;

public:
    CByteComparer(const std::vector<unsigned char>& vch, int nTypeIn, int nVersionIn)
        : pNext(vch.data()), pEnd(vch.data() + vch.size()), nType(nTypeIn), nVersion(nVersionIn)
    {
    }
    void write(const char* pch, std::ptrdiff_t n)
    {
        ALWAYS_ASSERT(n >= 0);
        if (!fSame) return;
        // The remaining length is tested first, so memcmp cannot read past pEnd. With n of 0
        // memcmp is skipped, as the pointers may then be null.
        if (pEnd - pNext < n || (n > 0 && std::memcmp(pNext, pch, static_cast<size_t>(n)) != 0)) {
            fSame = false;
            return;
        }
        pNext += n;
    }
    template <typename T> CByteComparer& operator<<(const T& obj)
    {
        ::Serialize(*this, obj, nType, nVersion);
        return *this;
    }
    // Everything written so far equals the bytes, and nothing of them is left over.
    bool Same() const { return fSame && pNext == pEnd; }
    int GetType() const { return nType; }
    int GetVersion() const { return nVersion; }
};

bool FormMatches(const CTransaction& tx, const CTxHashMemo::CEntry& entry)
{
    // The stream type and version must be the ones GetHash uses to fill vchBytes; with others, an
    // unchanged transaction could fail to match its own entry.
    CByteComparer comparer(entry.vchBytes, SERIAL_HASH, PROTOCOL_VERSION_NUMBER);
    comparer << tx;
    return comparer.Same();
}

} // namespace

uint256 CTransaction::GetHash() const
{
    // The local shared_ptr keeps this entry alive even if another thread replaces the remembered
    // one during the comparison.
    const std::shared_ptr<const CTxHashMemo::CEntry> pentry = hashMemo.Get();
    if (pentry && FormMatches(*this, *pentry)) return pentry->hash;

    std::shared_ptr<CTxHashMemo::CEntry> pnew = std::make_shared<CTxHashMemo::CEntry>();
    // Reserving the final size avoids repeated reallocation while the fields are appended one by
    // one.
    pnew->vchBytes.reserve(SerializedSize(*this, SERIAL_HASH, PROTOCOL_VERSION_NUMBER));
    CByteAppender appender(pnew->vchBytes, SERIAL_HASH, PROTOCOL_VERSION_NUMBER);
    appender << *this;
    pnew->hash = DoubleSha256(pnew->vchBytes);
    // Copied out before the move below, which leaves pnew empty. The entry is complete by then, so
    // other threads see either the old pair or the whole new one.
    const uint256 hash = pnew->hash;
    hashMemo.Set(std::move(pnew));
    return hash;
}

bool CTransaction::RemembersHash() const
{
    // Only looks: it neither computes a hash nor changes what is remembered.
    const std::shared_ptr<const CTxHashMemo::CEntry> pentry = hashMemo.Get();
    return pentry && FormMatches(*this, *pentry);
}

bool CTransaction::IsFinal(int nBlockHeight, int64_t nBlockTime) const
{
    if (nLockTime == 0) return true;
    // The lock time itself selects the unit: 499999999 is compared with the height, 500000000 with
    // the block time. The 64-bit type holds both the unsigned lock time and the signed arguments
    // without changing their values.
    int64_t nLimit = nLockTime < LOCKTIME_THRESHOLD ? (int64_t)nBlockHeight : nBlockTime;
    // The comparison is strict. With a lock time of 100 the lock still holds at height 100 and is
    // over at height 101.
    if ((int64_t)nLockTime < nLimit) return true;
    // A lock that has not passed is ignored when every input carries the final sequence number;
    // one other input is enough to keep it in force.
    for (const CTxIn& txin : vin)
        if (!txin.IsFinal()) return false;
    return true;
}

bool CTransaction::CheckTransaction() const
{
    // Each failure returns at once, so a single call adds the points of one failure at most.
    // Points from repeated calls add up in nPenalty.
    if (vin.empty()) {
        nPenalty += 10;
        return LogError("CTransaction::CheckTransaction() : vin empty");
    }
    if (vout.empty()) {
        nPenalty += 10;
        return LogError("CTransaction::CheckTransaction() : vout empty");
    }
    if (SerializedSize(*this, SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER) > MAX_BLOCK_SIZE) {
        nPenalty += 100;
        return LogError("CTransaction::CheckTransaction() : size limits failed");
    }

    int64_t nValueOut = 0;
    for (const CTxOut& txout : vout) {
        // Each value is checked before it is added. The largest possible sum is then 2 * 10^18,
        // well below the 64-bit limit of about 9.2 * 10^18.
        if (txout.nValue < 0) {
            nPenalty += 100;
            return LogError("CTransaction::CheckTransaction() : txout.nValue negative");
        }
        if (txout.nValue > MAX_MONEY) {
            nPenalty += 100;
            return LogError("CTransaction::CheckTransaction() : txout.nValue too high");
        }
        // Both terms are in money range here, so the sum cannot overflow.
        nValueOut += txout.nValue;
        if (!MoneyRange(nValueOut)) {
            nPenalty += 100;
            return LogError("CTransaction::CheckTransaction() : txout total out of range");
        }
    }

    // A transaction that spends one output twice is refused without a log line or points.
    std::set<COutPoint> setOutPoints;
    // Null prevouts compare equal as well, so a transaction with two of them ends here and does
    // not reach the null check further down.
    for (const CTxIn& txin : vin)
        if (!setOutPoints.insert(txin.prevout).second) return false;

    if (IsCoinbase()) {
        // Lengths from 2 to 100 bytes are accepted, both ends included.
        if (vin[0].scriptSig.size() < 2 || vin[0].scriptSig.size() > 100) {
            nPenalty += 100;
            return LogError("CTransaction::CheckTransaction() : coinbase script size");
        }
    } else {
        for (const CTxIn& txin : vin) {
            // IsCoinbase requires exactly one input, so a null prevout found here stands among
            // several inputs.
            if (txin.prevout.IsNull()) {
                nPenalty += 10;
                return LogError("CTransaction::CheckTransaction() : prevout is null");
            }
        }
    }
    return true;
}

unsigned int CTransaction::GetBasicSigOpCount() const
{
    unsigned int nSigOps = 0;
    // Redeem scripts of pay-to-script-hash inputs are not examined, as that needs the spent
    // outputs; CountP2SHSigOps counts them separately.
    for (const CTxIn& txin : vin)
        nSigOps += txin.scriptSig.GetSigOpCount(false);
    for (const CTxOut& txout : vout)
        nSigOps += txout.scriptPubKey.GetSigOpCount(false);
    return nSigOps;
}

int64_t CTransaction::GetValueOut() const
{
    int64_t nValueOut = 0;
    for (const CTxOut& txout : vout) {
        // Checking the value before adding keeps the sum from overflowing, and checking the total
        // again keeps that true for the next round. No outputs give 0.
        if (!MoneyRange(txout.nValue))
            throw std::runtime_error("CTransaction::GetValueOut() : value out of range");
        nValueOut += txout.nValue;
        if (!MoneyRange(nValueOut))
            throw std::runtime_error("CTransaction::GetValueOut() : value out of range");
    }
    return nValueOut;
}

std::string CTransaction::ToString() const
{
    // GetHash may have to compute and remember the hash, so producing this text can update the
    // memo.
    std::string str = FormatString("CTransaction(hash=%s, ver=%d, vin.size=%d, vout.size=%d, nLockTime=%d)\n",
                                   GetHash().ToHexPrefix(10).c_str(), nVersion, (int)vin.size(),
                                   (int)vout.size(), (int)nLockTime);
    for (const CTxIn& txin : vin)
        str += "    " + txin.ToString() + "\n";
    for (const CTxOut& txout : vout)
        str += "    " + txout.ToString() + "\n";
    return str;
}
