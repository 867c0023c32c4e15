#ifndef SOLVENAR_SCRIPT_TRANSACTION_H
#define SOLVENAR_SCRIPT_TRANSACTION_H

// Transactions and their parts: the records, their one byte form (network, disk and hashing all use
// the same bytes), the identity hash, and the context-free checks.

#include "script/script.h"
#include "serialize/serialize.h"
#include "util/uint256.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// Amounts are signed 64-bit counts of base units, 100,000,000 to the coin.
static const int64_t MAX_MONEY = 1000000000000000000LL; // 10^18 base units
inline bool MoneyRange(int64_t nValue)
{
    return nValue >= 0 && nValue <= MAX_MONEY;
}

// Largest serialized size (network form) of a block, and so also of a single transaction.
static const unsigned int MAX_BLOCK_SIZE = 1000000;

// Lock times below this are block heights, from it on Unix times in seconds.
static const uint32_t LOCKTIME_THRESHOLD = 500000000;

// Sequence number of a final input.
static const uint32_t SEQUENCE_FINAL = std::numeric_limits<uint32_t>::max();

// Reference to one output of an earlier transaction.
class COutPoint
{
public:
    uint256 hash;
    uint32_t n;

    COutPoint() { SetNull(); }
    COutPoint(const uint256& hashIn, uint32_t nIn) : hash(hashIn), n(nIn) {}

    IMPLEMENT_SERIALIZE(READWRITE(hash); READWRITE(n);)

    void SetNull()
    {
        hash.SetNull();
        n = std::numeric_limits<uint32_t>::max();
    }
    bool IsNull() const { return hash.IsNull() && n == std::numeric_limits<uint32_t>::max(); }

    friend bool operator<(const COutPoint& a, const COutPoint& b)
    {
        return a.hash < b.hash || (a.hash == b.hash && a.n < b.n);
    }
    friend bool operator==(const COutPoint& a, const COutPoint& b) { return a.hash == b.hash && a.n == b.n; }
    friend bool operator!=(const COutPoint& a, const COutPoint& b) { return !(a == b); }

    // "COutPoint(<first 10 hex digits>, n)"
    std::string ToString() const;
};

// An input: the output it spends and the script that satisfies that output's script.
class CTxIn
{
public:
    COutPoint prevout;
    CScript scriptSig;
    uint32_t nSequence;

    CTxIn() : nSequence(SEQUENCE_FINAL) {}
    explicit CTxIn(const COutPoint& prevoutIn, const CScript& scriptSigIn = CScript(),
                   uint32_t nSequenceIn = SEQUENCE_FINAL)
        : prevout(prevoutIn), scriptSig(scriptSigIn), nSequence(nSequenceIn)
    {
    }
    CTxIn(const uint256& hashPrevTx, uint32_t nOut, const CScript& scriptSigIn = CScript(),
          uint32_t nSequenceIn = SEQUENCE_FINAL)
        : prevout(hashPrevTx, nOut), scriptSig(scriptSigIn), nSequence(nSequenceIn)
    {
    }

    IMPLEMENT_SERIALIZE(READWRITE(prevout); READWRITE(static_cast<std::vector<unsigned char>&>(scriptSig));
                        READWRITE(nSequence);)

    bool IsFinal() const { return nSequence == SEQUENCE_FINAL; }

    friend bool operator==(const CTxIn& a, const CTxIn& b)
    {
        return a.prevout == b.prevout && a.scriptSig == b.scriptSig && a.nSequence == b.nSequence;
    }
    friend bool operator!=(const CTxIn& a, const CTxIn& b) { return !(a == b); }

    std::string ToString() const;
};

// An output: an amount and the condition for spending it.
class CTxOut
{
public:
    int64_t nValue;
    CScript scriptPubKey;

    CTxOut() { SetNull(); }
    CTxOut(int64_t nValueIn, const CScript& scriptPubKeyIn) : nValue(nValueIn), scriptPubKey(scriptPubKeyIn)
    {
    }

    IMPLEMENT_SERIALIZE(READWRITE(nValue); READWRITE(static_cast<std::vector<unsigned char>&>(scriptPubKey));)

    // The null output: value -1 and an empty script.
    void SetNull()
    {
        nValue = -1;
        scriptPubKey.clear();
    }
    bool IsNull() const { return nValue == -1; }

    friend bool operator==(const CTxOut& a, const CTxOut& b)
    {
        return a.nValue == b.nValue && a.scriptPubKey == b.scriptPubKey;
    }
    friend bool operator!=(const CTxOut& a, const CTxOut& b) { return !(a == b); }

    std::string ToString() const;
};

// In memory only: the identity hash a transaction last computed and the serialized bytes it is the
// hash of. Copies share the remembered pair (a copy is a reference count, not the bytes), and two
// threads may read one transaction's hash at once: the pair is swapped whole, atomically. Never
// read from or written to a stream.
class CTxHashMemo
{
public:
    struct CEntry
    {
        std::vector<unsigned char> vchBytes;
        uint256 hash;
    };

    CTxHashMemo() = default;
    CTxHashMemo(const CTxHashMemo& other) : pentry(other.pentry.load(std::memory_order_acquire)) {}
    CTxHashMemo& operator=(const CTxHashMemo& other)
    {
        if (this != &other) pentry.store(other.pentry.load(std::memory_order_acquire), std::memory_order_release);
        return *this;
    }

    std::shared_ptr<const CEntry> Get() const { return pentry.load(std::memory_order_acquire); }
    void Set(std::shared_ptr<const CEntry> p) const { pentry.store(std::move(p), std::memory_order_release); }
    void Drop() const { pentry.store(nullptr, std::memory_order_release); }

private:
    mutable std::atomic<std::shared_ptr<const CEntry>> pentry;
};

// A transaction: moves value from the outputs of earlier transactions to new outputs.
//
// The members that read spent outputs (GetOutputFor, GetValueIn, CountP2SHSigOps) take the fetched
// inputs: the chain layer's map from a transaction hash to the pair (its transaction-index record,
// the transaction). They accept any map keyed by uint256 whose mapped value's `second` is the
// CTransaction.
class CTransaction
{
public:
    static const int32_t CURRENT_VERSION = 1;

    int32_t nVersion;
    std::vector<CTxIn> vin;
    std::vector<CTxOut> vout;
    uint32_t nLockTime;

    // Misbehaviour points added by failed checks; the peer layer charges them to the sender. Not
    // serialized, not compared; copied with the record.
    mutable int32_t nPenalty;

private:
    // The last identity hash with the bytes it was computed from. GetHash answers from it only
    // while the transaction still serializes to exactly those bytes, so that no change of a field,
    // by whatever path (building, signing, a direct edit of an input or output), can leave a stale
    // hash behind; a read into the record and a reset drop it at once.
    CTxHashMemo hashMemo;

public:
    CTransaction() { SetNull(); }

    // Reading sets the four serialized fields and leaves nPenalty as it was. The remembered hash
    // is dropped before the first field is read, so a read that fails half way drops it too.
    IMPLEMENT_SERIALIZE(if (fRead) hashMemo.Drop(); READWRITE(this->nVersion); READWRITE(vin); READWRITE(vout);
                        READWRITE(nLockTime);)

    // Back to the default state: version 1, no inputs or outputs, lock time 0, no penalty.
    void SetNull()
    {
        nVersion = CURRENT_VERSION;
        vin.clear();
        vout.clear();
        nLockTime = 0;
        nPenalty = 0;
        hashMemo.Drop();
    }

    // The identity hash: double SHA-256 of the serialized form. Remembered with the bytes it was
    // computed from: a later call on an unchanged transaction compares its bytes with those
    // (much cheaper than hashing them) and answers the remembered hash; after any change it
    // hashes again.
    uint256 GetHash() const;
    // Whether GetHash would answer from the remembered hash: one is remembered and the
    // transaction still has the bytes it was computed from.
    bool RemembersHash() const;

    // Exactly one input, and its prevout is null.
    bool IsCoinbase() const { return vin.size() == 1 && vin[0].prevout.IsNull(); }

    // Lock-time finality against an explicit block height and block time. The chain layer
    // provides the form whose 0 arguments stand for the best height and the network time.
    bool IsFinal(int nBlockHeight, int64_t nBlockTime) const;

    // Context-free validity. On failure logs the reason, adds its points to nPenalty and returns
    // false.
    bool CheckTransaction() const;

    // Signature operations in the scripts themselves (inaccurate count of every script).
    unsigned int GetBasicSigOpCount() const;

    // Sum of the output values. Throws std::runtime_error when a value or the running total leaves
    // the money range.
    int64_t GetValueOut() const;

    // The output that an input spends. Throws std::runtime_error when the spent transaction is not
    // among the inputs or has no such output.
    template <typename InputMap> const CTxOut& GetOutputFor(const CTxIn& input, const InputMap& inputs) const
    {
        auto mi = inputs.find(input.prevout.hash);
        if (mi == inputs.end())
            throw std::runtime_error("CTransaction::GetOutputFor() : prevout.hash not found");
        const CTransaction& txPrev = mi->second.second;
        if (input.prevout.n >= txPrev.vout.size())
            throw std::runtime_error("CTransaction::GetOutputFor() : prevout.n out of range");
        return txPrev.vout[input.prevout.n];
    }

    // Sum of the values of the spent outputs, unchecked; 0 for a coinbase.
    template <typename InputMap> int64_t GetValueIn(const InputMap& inputs) const
    {
        if (IsCoinbase()) return 0;
        int64_t nResult = 0;
        for (const CTxIn& txin : vin)
            nResult += GetOutputFor(txin, inputs).nValue;
        return nResult;
    }

    // Signature operations of the pay-to-script-hash redeem scripts the inputs supply; 0 for a
    // coinbase.
    template <typename InputMap> unsigned int CountP2SHSigOps(const InputMap& inputs) const
    {
        if (IsCoinbase()) return 0;
        unsigned int nSigOps = 0;
        for (const CTxIn& txin : vin) {
            const CTxOut& prevout = GetOutputFor(txin, inputs);
            if (prevout.scriptPubKey.IsP2SH())
                nSigOps += prevout.scriptPubKey.CountP2SHSigOps(txin.scriptSig);
        }
        return nSigOps;
    }

    // Compares the serialized fields; nPenalty is ignored.
    friend bool operator==(const CTransaction& a, const CTransaction& b)
    {
        return a.nVersion == b.nVersion && a.vin == b.vin && a.vout == b.vout && a.nLockTime == b.nLockTime;
    }
    friend bool operator!=(const CTransaction& a, const CTransaction& b) { return !(a == b); }

    // Multi-line text for the debug log.
    std::string ToString() const;
};

#endif // SOLVENAR_SCRIPT_TRANSACTION_H
