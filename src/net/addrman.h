// The address manager: every peer address the node has heard of, in a new table (heard of, never
// connected to) and a tried table (connected to at least once). Each table is cut into buckets of
// bounded size; an address's bucket is a keyed hash of its network group (and, in the new table,
// of the group of the peer that reported it), so that one source or one address range only ever
// reaches a small, unpredictable part of the tables.
#ifndef SOLVENAR_NET_ADDRMAN_H
#define SOLVENAR_NET_ADDRMAN_H

#include "net/netaddress.h"
#include "net/protocol.h"
#include "serialize/streams.h"
#include "util/sync.h"
#include "util/threadsafety.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

inline constexpr int NEW_BUCKET_COUNT = 256;
inline constexpr int NEW_BUCKET_SIZE = 64;
inline constexpr int TRIED_BUCKET_COUNT = 64;
inline constexpr int TRIED_BUCKET_SIZE = 64;
inline constexpr int NEW_BUCKETS_PER_SOURCE_GROUP = 32;
inline constexpr int TRIED_BUCKETS_PER_GROUP = 4;
inline constexpr int MAX_NEW_REFERENCES = 4;
inline constexpr int TRIED_EVICTION_CANDIDATES = 4;
inline constexpr int GETADDR_PERCENT = 23;
inline constexpr int GETADDR_MAX = 2500;

// One known address with the manager's bookkeeping.
class CPeerAddressEntry : public CPeerAddress
{
public:
    CNetAddr addrSource;    // who reported the address
    int64_t nLastGood = 0;  // last successful connection; 0 = never
    int nAttemptCount = 0;  // connection attempts since the last success
    int nRefCount = 0;      // new buckets that hold the entry (0 while tried)
    bool fIsTried = false;  // in the tried table
    int nRandomIndex = -1;  // position of the id in the manager's random order

    CPeerAddressEntry() = default;
    CPeerAddressEntry(const CPeerAddress& addr, const CNetAddr& source) : CPeerAddress(addr), addrSource(source)
    {
        nLastAttempt = 0;
    }

    // The stored form (62 bytes on a disk stream of version 0): the peer address record, then the
    // source, the last success and the attempt count.
    // clang-format off
    IMPLEMENT_SERIALIZE(
        READWRITE(*static_cast<CPeerAddress*>(this));
        READWRITE(addrSource);
        READWRITE(nLastGood);
        READWRITE(nAttemptCount);
    )
    // clang-format on

    // The new bucket for this address as reported by source; one source group reaches at most
    // NEW_BUCKETS_PER_SOURCE_GROUP buckets.
    int ComputeNewBucket(const std::vector<unsigned char>& vchKey, const CNetAddr& source) const;
    // The tried bucket; one address group reaches at most TRIED_BUCKETS_PER_GROUP buckets.
    int ComputeTriedBucket(const std::vector<unsigned char>& vchKey) const;
    // Whether the entry may be dropped to make room, at time nNow.
    bool IsHopeless(int64_t nNow) const;
    // The relative chance of the entry being chosen for a connection, at time nNow.
    double GetSelectionWeight(int64_t nNow) const;
};

// The members of one new bucket (at most NEW_BUCKET_SIZE ids, ascending), each with a pointer to
// its entry in the manager's map, whose nodes never move while the entry exists: making room in a
// full bucket reads its members' entries without a lookup per member, and a member at a position
// is found without walking the ones before it.
class CNewBucket
{
public:
    struct Member
    {
        int nId;
        CPeerAddressEntry* pEntry;
    };

    size_t size() const { return vMembers.size(); }
    bool empty() const { return vMembers.empty(); }
    size_t count(int nId) const;
    // False (and nothing changes) when nId is already a member.
    bool insert(int nId, CPeerAddressEntry* pEntry);
    size_t erase(int nId);
    void clear() { vMembers.clear(); }
    const Member& operator[](size_t nPos) const { return vMembers[nPos]; }
    std::vector<Member>::const_iterator begin() const { return vMembers.begin(); }
    std::vector<Member>::const_iterator end() const { return vMembers.end(); }

private:
    std::vector<Member> vMembers;
};

// The process-wide table of peer addresses. Every public operation takes the lock cs for its whole
// work (its callers do not hold it); cs is a leaf: nothing else is locked while it is held (the
// log's own lock aside). The private helpers expect it held.
// Times not given by the caller are GetNetworkTime().
class CAddressManager
{
public:
    // Uniform in [0, n) for n > 0; the source of every random choice but the bucket key.
    typedef std::function<int(int)> RandomIntBelow;

    // Empty tables and 32 fresh random key bytes; random choices from the cryptographic generator.
    CAddressManager();
    // The same with another source of random choices (tests give a seeded one).
    explicit CAddressManager(RandomIntBelow fnRandomIn);

    CAddressManager(const CAddressManager&) = delete;
    CAddressManager& operator=(const CAddressManager&) = delete;

    // Adds a publicly routable address heard from source, its time set back by nTimePenalty
    // seconds; true when a new entry was created. An address already known (whatever its port)
    // refreshes that entry and may gain another new bucket.
    bool AddAddress(const CPeerAddress& addr, const CNetAddr& source, int64_t nTimePenalty = 0)
        LOCKS_EXCLUDED(cs);
    // AddAddress for each address in order; true when at least one new entry was created.
    bool AddAddresses(const std::vector<CPeerAddress>& vAddr, const CNetAddr& source,
                      int64_t nTimePenalty = 0) LOCKS_EXCLUDED(cs);

    // A connection to addr (address and port as stored) succeeded: the entry moves to the tried table.
    void RecordSuccess(const CService& addr, int64_t nTime) LOCKS_EXCLUDED(cs);
    // A connection to addr is being tried.
    void RecordAttempt(const CService& addr, int64_t nTime) LOCKS_EXCLUDED(cs);
    // addr is still connected: its time is refreshed at most every 20 minutes.
    void RecordConnected(const CService& addr, int64_t nTime) LOCKS_EXCLUDED(cs);

    // An address to connect to; nUnkBias (0 to 100) is the preference for the new table. With no
    // entries, or none in the only table the bias allows, a default CPeerAddress (zero address).
    CPeerAddress SelectAddress(int nUnkBias) LOCKS_EXCLUDED(cs);
    // GETADDR_PERCENT of the entries (at most GETADDR_MAX), all different, in random order.
    std::vector<CPeerAddress> SampleAddresses() LOCKS_EXCLUDED(cs);
    // The number of entries.
    int GetCount() const LOCKS_EXCLUDED(cs);

    // The stored record, on a disk stream: key, counts, the entries and the new-bucket lists.
    void WriteToStream(CDataStream& s, int nType, int nVersion) const LOCKS_EXCLUDED(cs);
    // Replaces everything (the key too) with a stored record. A record that ends early, or whose
    // counts or indexes break the bounds of the tables, throws (std::ios_base::failure) and leaves
    // the manager empty with a fresh key.
    void ReadFromStream(CDataStream& s, int nType, int nVersion) LOCKS_EXCLUDED(cs);

    // Empties the tables and draws a fresh key.
    void Clear() LOCKS_EXCLUDED(cs);
    // Exchanges the whole contents (the key too) with other's.
    void SwapContents(CAddressManager& other) LOCKS_EXCLUDED(cs, other.cs);

    // Inspection for diagnostics and tests.
    // Whether every invariant of the tables holds.
    bool CheckConsistency() const LOCKS_EXCLUDED(cs);
    // The entry of an address (port ignored); false when unknown.
    bool GetEntry(const CNetAddr& addr, CPeerAddressEntry& entryOut) const LOCKS_EXCLUDED(cs);
    // The new buckets that hold the address, ascending; its tried bucket or -1.
    std::vector<int> GetNewBucketsOf(const CNetAddr& addr) const LOCKS_EXCLUDED(cs);
    int GetTriedBucketOf(const CNetAddr& addr) const LOCKS_EXCLUDED(cs);
    std::vector<unsigned char> GetBucketKey() const LOCKS_EXCLUDED(cs);
    int GetNewCount() const LOCKS_EXCLUDED(cs);
    int GetTriedCount() const LOCKS_EXCLUDED(cs);

private:
    // Guards everything below it; the random source is fixed when the manager is built.
    mutable CRecursiveMutex cs;
    const RandomIntBelow fnRandom;

    std::vector<unsigned char> vchBucketKey GUARDED_BY(cs);
    int nNextId GUARDED_BY(cs);
    std::map<int, CPeerAddressEntry> mapInfo GUARDED_BY(cs);
    std::map<CNetAddr, int> mapAddrToId GUARDED_BY(cs);
    std::vector<int> vRandom GUARDED_BY(cs);
    int nTriedCount GUARDED_BY(cs);
    std::vector<std::vector<int>> vvTriedBuckets GUARDED_BY(cs);
    int nNewCount GUARDED_BY(cs);
    std::vector<CNewBucket> vvNew GUARDED_BY(cs);

    void EmptyTables() EXCLUSIVE_LOCKS_REQUIRED(cs);
    CPeerAddressEntry* FindEntry(const CNetAddr& addr, int* pnId = nullptr) EXCLUSIVE_LOCKS_REQUIRED(cs);
    const CPeerAddressEntry* FindEntry(const CNetAddr& addr, int* pnId = nullptr) const
        EXCLUSIVE_LOCKS_REQUIRED(cs);
    CPeerAddressEntry* CreateEntry(const CPeerAddress& addr, const CNetAddr& source, int* pnId)
        EXCLUSIVE_LOCKS_REQUIRED(cs);
    void SwapRandomPositions(int nRndPos1, int nRndPos2) EXCLUSIVE_LOCKS_REQUIRED(cs);
    void DropNewReference(int nBucket, int nId) EXCLUSIVE_LOCKS_REQUIRED(cs);
    void MakeRoomInNewBucket(int nBucket) EXCLUSIVE_LOCKS_REQUIRED(cs);
    void MoveToTried(CPeerAddressEntry& entry, int nId, int nOrigin) EXCLUSIVE_LOCKS_REQUIRED(cs);
    int PickTriedEviction(int nBucket) EXCLUSIVE_LOCKS_REQUIRED(cs);
    bool AddOne(const CPeerAddress& addr, const CNetAddr& source, int64_t nTimePenalty)
        EXCLUSIVE_LOCKS_REQUIRED(cs);
    // Reads a stored record into this manager (a scratch one that no other thread sees yet).
    void ReadTables(CDataStream& s) LOCKS_EXCLUDED(cs);
};

#endif // SOLVENAR_NET_ADDRMAN_H
