/*
 * Keeps a bounded, randomized table of peer addresses: an address heard about starts in the new
 * buckets and moves to a tried bucket after a successful connection. mapInfo owns the entries by
 * number, mapAddrToId finds the number from an address without its port, and vRandom lists the
 * numbers for random draws. Buckets only refer to entries, so each add, move or drop must update
 * these structures and the counts together. Public operations take cs before calling the helpers
 * that do so. Loading fills a scratch manager and swaps it in once the record has passed its
 * checks.
 */
#include "net/addrman.h"

#include "crypto/hash.h"
#include "util/check.h"
#include "util/log.h"
#include "util/random.h"
#include "util/time.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>


namespace {

// The first 8 bytes of the double SHA-256 of a stream's bytes, little-endian.
uint64_t Low64(const CDataStream& ss)
{
    return DoubleSha256(ss).GetLow64();
}

std::vector<unsigned char> FreshBucketKey()
{
    std::vector<unsigned char> vchKey(32);
    if (RAND_bytes(vchKey.data(), static_cast<int>(vchKey.size())) != 1)
        throw std::runtime_error("CAddressManager : RAND_bytes failed");
    return vchKey;
}

// A stored record that no writer makes: refused whole.
[[noreturn]] void Malformed(const char* pszWhat)
{
    throw CStreamFailure(std::string("CAddressManager::ReadFromStream() : ") + pszWhat);
}

} // namespace

//
// Entries
//

int CPeerAddressEntry::ComputeNewBucket(const std::vector<unsigned char>& vchKey, const CNetAddr& source) const
{
    // Two hashes, so that one source group reaches a limited set of buckets: the first reduces the
    // address group and source group to one of NEW_BUCKETS_PER_SOURCE_GROUP values, and the second
    // maps that value and the source group to a bucket. The key goes into both, so the same
    // address lands differently under another key.
    std::vector<unsigned char> vchSourceGroup = source.GetAddressGroup();
    CDataStream ss1(SERIAL_HASH, 0);
    ss1 << vchKey << GetAddressGroup() << vchSourceGroup;
    uint64_t nHash1 = Low64(ss1) % NEW_BUCKETS_PER_SOURCE_GROUP;
    CDataStream ss2(SERIAL_HASH, 0);
    ss2 << vchKey << vchSourceGroup << nHash1;
    return static_cast<int>(Low64(ss2) % NEW_BUCKET_COUNT);
}

// Uses the same two steps as ComputeNewBucket, but the second hash takes the address's own group.
// All addresses of one group therefore share at most TRIED_BUCKETS_PER_GROUP buckets, whoever
// announced them.
int CPeerAddressEntry::ComputeTriedBucket(const std::vector<unsigned char>& vchKey) const
{
    CDataStream ss1(SERIAL_HASH, 0);
    ss1 << vchKey << GetKeyBytes();
    uint64_t nHash1 = Low64(ss1) % TRIED_BUCKETS_PER_GROUP;
    CDataStream ss2(SERIAL_HASH, 0);
    ss2 << vchKey << GetAddressGroup() << nHash1;
    return static_cast<int>(Low64(ss2) % TRIED_BUCKET_COUNT);
}

bool CPeerAddressEntry::IsHopeless(int64_t nNow) const
{
    // Nothing tried in the last minute is dropped.
    if (nLastAttempt != 0 && nLastAttempt >= nNow - 60) return false;
    // A time more than 10 minutes ahead.
    if (static_cast<int64_t>(nSeenTime) > nNow + 600) return true;
    // Never seen, or not for 30 days.
    if (nSeenTime == 0 || nNow - static_cast<int64_t>(nSeenTime) > 30 * 24 * 60 * 60) return true;
    // Tried 3 times and never a success.
    if (nLastGood == 0 && nAttemptCount >= 3) return true;
    // 10 failures in a row over the last week.
    if (nNow - nLastGood > 7 * 24 * 60 * 60 && nAttemptCount >= 10) return true;
    return false;
}

// Gives the relative chance that SelectAddress accepts this entry. The age term halves at 10
// minutes: 600 / (600 + 600) = 0.5. An entry of that age with two attempts, the last over 10
// minutes ago, gets 0.5 / 2.25, about 0.22. A seen time ahead of now counts as age 0.
double CPeerAddressEntry::GetSelectionWeight(int64_t nNow) const
{
    int64_t nSinceSeen = std::max<int64_t>(nNow - static_cast<int64_t>(nSeenTime), 0);
    double fWeight = 600.0 / (600.0 + static_cast<double>(nSinceSeen));
    // Much less likely when tried in the last 10 minutes (or at a time ahead of now).
    if (nNow - nLastAttempt < 600) fWeight *= 0.01;
    // Divided by 1.5 for each attempt, in one step so that a large count costs no time.
    if (nAttemptCount > 0) fWeight /= std::pow(1.5, nAttemptCount);
    return fWeight;
}

//
// New buckets
//

namespace {

bool MemberIdLess(const CNewBucket::Member& member, int nId)
{
    return member.nId < nId;
}

} // namespace

// Members are kept sorted by nId, which lets the lookups here and in insert and erase use a binary
// search. Anything that adds to vMembers must keep that order.
size_t CNewBucket::count(int nId) const
{
    auto it = std::lower_bound(vMembers.begin(), vMembers.end(), nId, MemberIdLess);
    return it != vMembers.end() && it->nId == nId ? 1 : 0;
}

// Returns false and changes nothing when nId is already a member; ReadTables relies on this to
// detect a bucket that lists an entry twice.
bool CNewBucket::insert(int nId, CPeerAddressEntry* pEntry)
{
    auto it = std::lower_bound(vMembers.begin(), vMembers.end(), nId, MemberIdLess);
    if (it != vMembers.end() && it->nId == nId) return false;
    vMembers.insert(it, Member{nId, pEntry});
    return true;
}

size_t CNewBucket::erase(int nId)
{
    auto it = std::lower_bound(vMembers.begin(), vMembers.end(), nId, MemberIdLess);
    if (it == vMembers.end() || it->nId != nId) return 0;
    vMembers.erase(it);
    return 1;
}

//
// Construction and whole-table operations
//

CAddressManager::CAddressManager() : CAddressManager(RandomIntBelow(GetRandomIntBelow)) {}

CAddressManager::CAddressManager(RandomIntBelow fnRandomIn) : fnRandom(std::move(fnRandomIn))
{
    // No other thread can see the manager yet; the lock is taken because the helpers expect it.
    LOCK(cs);
    EmptyTables();
    vchBucketKey = FreshBucketKey();
}

// Resets the tables and counts but leaves vchBucketKey alone: the constructor and Clear set a new
// key themselves, and ReadTables has already read the stored one when it calls this.
void CAddressManager::EmptyTables()
{
    nNextId = 0;
    mapInfo.clear();
    mapAddrToId.clear();
    vRandom.clear();
    nTriedCount = 0;
    nNewCount = 0;
    vvTriedBuckets.assign(TRIED_BUCKET_COUNT, std::vector<int>());
    vvNew.assign(NEW_BUCKET_COUNT, CNewBucket());
}

void CAddressManager::Clear()
{
    // Made before the lock is taken and before anything is emptied, so that a failure of the
    // random source throws with the tables still intact.
    std::vector<unsigned char> vchKey = FreshBucketKey();
    LOCK(cs);
    EmptyTables();
    vchBucketKey = std::move(vchKey);
}

// Exchanges everything but fnRandom, so each manager keeps its own random source. Swapping
// std::map objects leaves their nodes where they are, so the entry pointers held in vvNew stay
// valid as long as vvNew is swapped along with mapInfo.
void CAddressManager::SwapContents(CAddressManager& other)
{
    if (&other == this) return;
    // Two managers are never locked together anywhere else, so no order can be inverted here.
    LOCK2(cs, other.cs);
    std::swap(vchBucketKey, other.vchBucketKey);
    std::swap(nNextId, other.nNextId);
    std::swap(mapInfo, other.mapInfo);
    std::swap(mapAddrToId, other.mapAddrToId);
    std::swap(vRandom, other.vRandom);
    std::swap(nTriedCount, other.nTriedCount);
    std::swap(vvTriedBuckets, other.vvTriedBuckets);
    std::swap(nNewCount, other.nNewCount);
    std::swap(vvNew, other.vvNew);
}

//
// Private helpers (cs held)
//

CPeerAddressEntry* CAddressManager::FindEntry(const CNetAddr& addr, int* pnId)
{
    return const_cast<CPeerAddressEntry*>(static_cast<const CAddressManager*>(this)->FindEntry(addr, pnId));
}

// The map key is the address without its port, so a match may carry another port than the
// caller's; RecordSuccess, RecordAttempt and RecordConnected compare the full service afterwards.
// pnId may be null and is left unset when the address is unknown.
const CPeerAddressEntry* CAddressManager::FindEntry(const CNetAddr& addr, int* pnId) const
{
    auto it = mapAddrToId.find(addr);
    if (it == mapAddrToId.end()) return nullptr;
    if (pnId) *pnId = it->second;
    auto it2 = mapInfo.find(it->second);
    if (it2 != mapInfo.end()) return &it2->second;
    return nullptr;
}

// Registers the entry in mapInfo, mapAddrToId and vRandom, but neither counts it in nNewCount nor
// puts it in a bucket; AddOne must do both under the same lock. The returned pointer stays valid
// until the entry is erased, because std::map does not move its nodes.
CPeerAddressEntry* CAddressManager::CreateEntry(const CPeerAddress& addr, const CNetAddr& source, int* pnId)
{
    int nId = nNextId++;
    CPeerAddressEntry& entry = mapInfo[nId] = CPeerAddressEntry(addr, source);
    mapAddrToId[addr] = nId;
    entry.nRandomIndex = static_cast<int>(vRandom.size());
    vRandom.push_back(nId);
    if (pnId) *pnId = nId;
    return &entry;
}

// Exchanges two places in vRandom and updates nRandomIndex of both entries, keeping the rule that
// an entry's nRandomIndex is its own position in the list. DropNewReference and SampleAddresses
// depend on it.
void CAddressManager::SwapRandomPositions(int nRndPos1, int nRndPos2)
{
    if (nRndPos1 == nRndPos2) return;
    ALWAYS_ASSERT(nRndPos1 >= 0 && nRndPos2 >= 0);
    ALWAYS_ASSERT(static_cast<size_t>(nRndPos1) < vRandom.size() && static_cast<size_t>(nRndPos2) < vRandom.size());

    int nId1 = vRandom[nRndPos1];
    int nId2 = vRandom[nRndPos2];
    ALWAYS_ASSERT(mapInfo.count(nId1) == 1);
    ALWAYS_ASSERT(mapInfo.count(nId2) == 1);

    mapInfo[nId1].nRandomIndex = nRndPos2;
    mapInfo[nId2].nRandomIndex = nRndPos1;
    vRandom[nRndPos1] = nId2;
    vRandom[nRndPos2] = nId1;
}

// Takes one new bucket's reference away from an entry and deletes the entry with its last
// reference. Pointers and references to the entry may dangle afterwards, so callers must not use
// them again.
void CAddressManager::DropNewReference(int nBucket, int nId)
{
    ALWAYS_ASSERT(mapInfo.count(nId) == 1);
    CPeerAddressEntry& entry = mapInfo[nId];
    if (--entry.nRefCount == 0) {
        // The last reference: the entry goes.
        SwapRandomPositions(entry.nRandomIndex, static_cast<int>(vRandom.size()) - 1);
        // The swap above put the entry last, so this removes it without shifting the others or
        // changing their nRandomIndex.
        vRandom.pop_back();
        // Needs the entry's address as its key, so it must come before the erase from mapInfo that
        // destroys the entry.
        mapAddrToId.erase(entry);
        mapInfo.erase(nId);
        nNewCount--;
    }
    vvNew[nBucket].erase(nId);
}

// Frees one place in the bucket by dropping the first hopeless member or, failing that, the
// longest unseen of a small random sample. The dropped member loses only this bucket's reference,
// so an entry that is also in other new buckets survives.
void CAddressManager::MakeRoomInNewBucket(int nBucket)
{
    const CNewBucket& vNew = vvNew[nBucket];
    ALWAYS_ASSERT(!vNew.empty());

    int64_t nNow = GetNetworkTime();
    for (const CNewBucket::Member& member : vNew) {
        if (member.pEntry->IsHopeless(nNow)) {
            DropNewReference(nBucket, member.nId);
            // Returns at once because the drop has erased a member of the vector being iterated,
            // which invalidates the loop's iterators.
            return;
        }
    }

    // None is hopeless: the oldest of four members drawn at random (repeats allowed; on equal
    // times the one at the lowest position).
    int nSize = static_cast<int>(vNew.size());
    int nPositions[TRIED_EVICTION_CANDIDATES];
    for (int& nPosition : nPositions)
        nPosition = fnRandom(nSize);
    std::sort(std::begin(nPositions), std::end(nPositions));
    const CNewBucket::Member* pOldest = nullptr;
    for (int nPos : nPositions) {
        const CNewBucket::Member& member = vNew[static_cast<size_t>(nPos)];
        if (!pOldest || member.pEntry->nSeenTime < pOldest->pEntry->nSeenTime) pOldest = &member;
    }
    DropNewReference(nBucket, pOldest->nId);
}

// Returns the position, not the id, of the sampled member with the oldest success. The sample is
// drawn without repeats by swapping each pick to the front, so this reorders the bucket; the
// position holds only until the bucket changes again.
int CAddressManager::PickTriedEviction(int nBucket)
{
    std::vector<int>& vTried = vvTriedBuckets[nBucket];
    int nSize = static_cast<int>(vTried.size());
    int nOldest = -1;
    int nOldestPos = -1;
    for (int i = 0; i < TRIED_EVICTION_CANDIDATES && i < nSize; i++) {
        // Step i draws from the positions not yet picked: in a bucket of 10, step 0 draws from 0
        // to 9 and step 1 from 1 to 9.
        int nPos = i + fnRandom(nSize - i);
        std::swap(vTried[nPos], vTried[i]);
        int nTemp = vTried[i];
        ALWAYS_ASSERT(nOldest == -1 || mapInfo.count(nTemp) == 1);
        if (nOldest == -1 || mapInfo[nTemp].nLastGood < mapInfo[nOldest].nLastGood) {
            nOldest = nTemp;
            nOldestPos = i;
        }
    }
    return nOldestPos;
}

// Takes the entry out of every new bucket and puts it in its tried bucket. nOrigin must be a new
// bucket that holds nId, because the place freed there is the fallback for an evicted tried entry.
void CAddressManager::MoveToTried(CPeerAddressEntry& entry, int nId, int nOrigin)
{
    ALWAYS_ASSERT(vvNew[nOrigin].count(nId) == 1);

    // Out of every new bucket.
    for (CNewBucket& vNew : vvNew) {
        if (vNew.erase(nId)) entry.nRefCount--;
    }
    nNewCount--;
    ALWAYS_ASSERT(entry.nRefCount == 0);

    int nBucket = entry.ComputeTriedBucket(vchBucketKey);
    std::vector<int>& vTried = vvTriedBuckets[nBucket];

    if (vTried.size() < static_cast<size_t>(TRIED_BUCKET_SIZE)) {
        vTried.push_back(nId);
        nTriedCount++;
        entry.fIsTried = true;
        return;
    }

    // Full: the oldest success of a few slots goes back to the new table and gives its slot up.
    int nPos = PickTriedEviction(nBucket);
    ALWAYS_ASSERT(mapInfo.count(vTried[nPos]) == 1);
    int nEvicted = vTried[nPos];
    CPeerAddressEntry& evicted = mapInfo[nEvicted];

    int nUBucket = evicted.ComputeNewBucket(vchBucketKey, evicted.addrSource);
    ALWAYS_ASSERT(nUBucket >= 0 && static_cast<unsigned int>(nUBucket) < vvNew.size());
    // The evicted entry becomes a new entry again with exactly one reference, matching the single
    // insert below.
    evicted.nRefCount = 1;
    evicted.fIsTried = false;
    if (vvNew[nUBucket].size() < static_cast<size_t>(NEW_BUCKET_SIZE))
        vvNew[nUBucket].insert(nEvicted, &evicted);
    else
        vvNew[nOrigin].insert(nEvicted, &evicted); // has room: nId just left it
    nNewCount++;

    // The entry takes over the evicted one's slot, so nTriedCount stays as it is: one left and one
    // came in.
    vTried[nPos] = nId;
    entry.fIsTried = true;
}

// Returns true only when the address was unknown. A known address may have its time and services
// refreshed and may gain a further new bucket, but the result is still false. The caller holds cs.
bool CAddressManager::AddOne(const CPeerAddress& addr, const CNetAddr& source, int64_t nTimePenalty)
{
    if (!addr.IsPubliclyRoutable()) return false;

    bool fNew = false;
    int nId;
    CPeerAddressEntry* pEntry = FindEntry(addr, &nId);

    if (pEntry) {
        int64_t nNow = GetNetworkTime();
        int64_t nSeen = addr.nSeenTime;
        // Alive within the last day: refresh hourly; else daily.
        int64_t nUpdateInterval = nNow - nSeen < 24 * 60 * 60 ? 60 * 60 : 24 * 60 * 60;
        if (addr.nSeenTime != 0 &&
            (pEntry->nSeenTime == 0 || static_cast<int64_t>(pEntry->nSeenTime) < nSeen - nUpdateInterval - nTimePenalty))
            pEntry->nSeenTime = static_cast<uint32_t>(std::max<int64_t>(0, nSeen - nTimePenalty));

        // Services only accumulate: a bit once announced stays set, even if a later announcement
        // lacks it.
        pEntry->nServices |= addr.nServices;

        if (addr.nSeenTime == 0) return false;
        // Compares with the time as refreshed above. With no penalty a refresh makes the two
        // equal, and the call ends here without another bucket.
        if (pEntry->nSeenTime != 0 && addr.nSeenTime <= pEntry->nSeenTime) return false;
        if (pEntry->fIsTried) return false;
        if (pEntry->nRefCount == MAX_NEW_REFERENCES) return false;
        // Each further new bucket for the same entry is half as likely as the one before.
        if (pEntry->nRefCount > 0) {
            // With 1 reference the chance is 1 in 2, with 2 it is 1 in 4 and with 3 it is 1 in 8,
            // so repeating an address brings less and less.
            int nFactor = 1 << pEntry->nRefCount;
            if (fnRandom(nFactor) != 0) return false;
        }
    } else {
        pEntry = CreateEntry(addr, source, &nId);
        pEntry->nSeenTime =
            static_cast<uint32_t>(std::max<int64_t>(0, static_cast<int64_t>(pEntry->nSeenTime) - nTimePenalty));
        nNewCount++;
        fNew = true;
    }

    // Uses the source of this announcement, not the stored addrSource, which is how one entry can
    // come to stand in several new buckets.
    int nUBucket = pEntry->ComputeNewBucket(vchBucketKey, source);
    CNewBucket& vNew = vvNew[nUBucket];
    if (vNew.count(nId)) return fNew;

    // Counted before the insert below; the check above has made sure that the entry is not yet in
    // this bucket, so the count and the memberships agree again on return.
    pEntry->nRefCount++;
    // The entry is no member of the bucket, so making room never drops it.
    if (vNew.size() == static_cast<size_t>(NEW_BUCKET_SIZE)) MakeRoomInNewBucket(nUBucket);
    vvNew[nUBucket].insert(nId, pEntry);
    return fNew;
}

//
// Public operations
//

bool CAddressManager::AddAddress(const CPeerAddress& addr, const CNetAddr& source, int64_t nTimePenalty)
{
    bool fAdded;
    int nTried, nNew;
    {
        // The counts are copied under the lock so that the log line can be written after it is
        // released.
        LOCK(cs);
        fAdded = AddOne(addr, source, nTimePenalty);
        nTried = nTriedCount;
        nNew = nNewCount;
    }
    if (fAdded)
        WriteDebugLog("Added %s from %s: %i tried, %i new\n", addr.ToIPPortString().c_str(),
                      source.ToIPString().c_str(), nTried, nNew);
    return fAdded;
}

bool CAddressManager::AddAddresses(const std::vector<CPeerAddress>& vAddr, const CNetAddr& source,
                                   int64_t nTimePenalty)
{
    int nAdded = 0;
    int nTried, nNew;
    {
        // One lock for the whole batch, so other threads see the table before or after it, not in
        // between.
        LOCK(cs);
        for (const CPeerAddress& addr : vAddr)
            nAdded += AddOne(addr, source, nTimePenalty) ? 1 : 0;
        nTried = nTriedCount;
        nNew = nNewCount;
    }
    if (nAdded > 0)
        WriteDebugLog("Added %i addresses from %s: %i tried, %i new\n", nAdded, source.ToIPString().c_str(),
                      nTried, nNew);
    return nAdded > 0;
}

void CAddressManager::RecordSuccess(const CService& addr, int64_t nTime)
{
    LOCK(cs);
    int nId;
    CPeerAddressEntry* pEntry = FindEntry(addr, &nId);
    // A known address with a different port is treated as unknown, so a success on one port does
    // not vouch for another.
    if (!pEntry || static_cast<const CService&>(*pEntry) != addr) return;

    pEntry->nLastGood = nTime;
    pEntry->nLastAttempt = nTime;
    pEntry->nSeenTime = static_cast<uint32_t>(nTime);
    pEntry->nAttemptCount = 0;

    // A tried entry keeps its bucket; only the times and the attempt count change.
    if (pEntry->fIsTried) return;

    // The search starts at a random bucket and wraps round, so that an entry in several new
    // buckets does not always give up the one with the lowest number as origin.
    int nRnd = fnRandom(NEW_BUCKET_COUNT);
    int nOrigin = -1;
    for (int n = 0; n < NEW_BUCKET_COUNT; n++) {
        int nBucket = (n + nRnd) % NEW_BUCKET_COUNT;
        if (vvNew[nBucket].count(nId)) {
            nOrigin = nBucket;
            break;
        }
    }
    if (nOrigin == -1) return;

    WriteDebugLog("Moving %s to tried\n", addr.ToIPPortString().c_str());
    MoveToTried(*pEntry, nId, nOrigin);
}

// Only counts the attempt; the outcome is not known here. RecordSuccess sets the count back to 0,
// so nAttemptCount is the number of attempts since the last success, which IsHopeless and
// GetSelectionWeight use.
void CAddressManager::RecordAttempt(const CService& addr, int64_t nTime)
{
    LOCK(cs);
    CPeerAddressEntry* pEntry = FindEntry(addr);
    if (!pEntry || static_cast<const CService&>(*pEntry) != addr) return;
    pEntry->nLastAttempt = nTime;
    pEntry->nAttemptCount++;
}

void CAddressManager::RecordConnected(const CService& addr, int64_t nTime)
{
    LOCK(cs);
    CPeerAddressEntry* pEntry = FindEntry(addr);
    if (!pEntry || static_cast<const CService&>(*pEntry) != addr) return;
    // Small differences are ignored: a seen time 15 minutes old stays, while one 25 minutes old is
    // moved up to nTime.
    if (nTime - static_cast<int64_t>(pEntry->nSeenTime) > 20 * 60) pEntry->nSeenTime = static_cast<uint32_t>(nTime);
}

// Picks a table first, then random buckets and members until one is accepted by its weight.
// nUnkBias is the percentage of preference for new entries. The result is a copy, or a default
// address when nothing can be chosen.
CPeerAddress CAddressManager::SelectAddress(int nUnkBias)
{
    int64_t nNow = GetNetworkTime();
    LOCK(cs);
    if (vRandom.empty()) return CPeerAddress();

    nUnkBias = std::clamp(nUnkBias, 0, 100);
    // Square roots soften the difference in size: 100 tried and 400 new entries at a bias of 50
    // give 500 against 1000, so the tried table is taken one time in three.
    double fCountTried = std::sqrt(static_cast<double>(nTriedCount)) * (100 - nUnkBias);
    double fCountNew = std::sqrt(static_cast<double>(nNewCount)) * nUnkBias;
    // A table the bias leaves no chance, or an empty one, is never searched: with a bias of 0 and
    // no tried entries (or 100 and no new ones) nothing can be chosen.
    if (fCountTried + fCountNew == 0) return CPeerAddress();

    const double fScale = 1 << 30;
    // The strict comparison keeps an empty table out: with fCountTried 0 it is false, and with
    // fCountNew 0 it is true, as the draw stays below the scale. The loops below that look for a
    // non-empty bucket depend on this to end.
    bool fTried = fCountTried > (fCountTried + fCountNew) * fnRandom(1 << 30) / fScale;
    double fFactor = 1.0;
    while (true) {
        int nId;
        if (fTried) {
            int nBucket = fnRandom(TRIED_BUCKET_COUNT);
            while (vvTriedBuckets[nBucket].empty())
                nBucket = fnRandom(TRIED_BUCKET_COUNT);
            const std::vector<int>& vTried = vvTriedBuckets[nBucket];
            nId = vTried[fnRandom(static_cast<int>(vTried.size()))];
        } else {
            int nBucket = fnRandom(NEW_BUCKET_COUNT);
            while (vvNew[nBucket].empty())
                nBucket = fnRandom(NEW_BUCKET_COUNT);
            const CNewBucket& vNew = vvNew[nBucket];
            nId = vNew[static_cast<size_t>(fnRandom(static_cast<int>(vNew.size())))].nId;
        }
        ALWAYS_ASSERT(mapInfo.count(nId) == 1);
        const CPeerAddressEntry& entry = mapInfo[nId];
        int nRandom = fnRandom(1 << 30);
        // A weight so small that it rounds to 0 (thousands of failed attempts) would never be
        // accepted, and with no other candidate the loop would not end: the smallest normal
        // double instead, which the growing factor always overtakes.
        double fWeight = std::max(entry.GetSelectionWeight(nNow), std::numeric_limits<double>::min());
        // Accepts with a probability of about fFactor * fWeight. A weight of 0.5 passes half the
        // time at first and 60% of the time on the next pass, after the factor has grown to 1.2.
        if (fFactor * fWeight * fScale > nRandom) return entry;
        fFactor *= 1.2;
    }
}

// Shuffles only the first nNodes places of vRandom and returns those entries, so no address comes
// up twice. The new order remains in vRandom, which is harmless because its order has no meaning.
std::vector<CPeerAddress> CAddressManager::SampleAddresses()
{
    LOCK(cs);
    std::vector<CPeerAddress> vAddr;
    int nCount = static_cast<int>(vRandom.size());
    // The share is rounded down and then capped at GETADDR_MAX.
    int nNodes = std::min(GETADDR_PERCENT * nCount / 100, GETADDR_MAX);
    vAddr.reserve(nNodes);
    for (int n = 0; n < nNodes; n++) {
        // Draws from place n onwards, leaving the places already chosen alone: with 10 entries,
        // the second step draws from 1 to 9.
        int nRndPos = fnRandom(nCount - n) + n;
        SwapRandomPositions(n, nRndPos);
        ALWAYS_ASSERT(mapInfo.count(vRandom[n]) == 1);
        vAddr.push_back(mapInfo[vRandom[n]]);
    }
    return vAddr;
}

int CAddressManager::GetCount() const
{
    LOCK(cs);
    return static_cast<int>(vRandom.size());
}

//
// The stored record
//

void CAddressManager::WriteToStream(CDataStream& s, int nType, int nVersion) const
{
    LOCK(cs);
    (void)nVersion;
    unsigned char nFormatVersion = 0;
    ::Serialize(s, nFormatVersion, nType, 0);
    ::Serialize(s, vchBucketKey, nType, 0);
    ::Serialize(s, nNewCount, nType, 0);
    ::Serialize(s, nTriedCount, nType, 0);
    int nBuckets = NEW_BUCKET_COUNT;
    ::Serialize(s, nBuckets, nType, 0);

    // New entries first, numbered in the order written; the bucket lists name them by that number.
    std::map<int, int> mapUnkIds;
    int nIds = 0;
    for (auto it = mapInfo.begin(); it != mapInfo.end() && nIds < nNewCount; ++it) {
        // Also set for tried entries passed on the way, but the bucket lists below name only new
        // ones, whose numbers match the order in which they are written.
        mapUnkIds[it->first] = nIds;
        if (it->second.nRefCount > 0) {
            ::Serialize(s, it->second, nType, 0);
            nIds++;
        }
    }
    // Tried entries are written without their buckets; ReadTables computes those again from the
    // stored key.
    nIds = 0;
    for (auto it = mapInfo.begin(); it != mapInfo.end() && nIds < nTriedCount; ++it) {
        if (it->second.fIsTried) {
            ::Serialize(s, it->second, nType, 0);
            nIds++;
        }
    }
    for (const CNewBucket& vNew : vvNew) {
        int nSize = static_cast<int>(vNew.size());
        ::Serialize(s, nSize, nType, 0);
        for (const CNewBucket::Member& member : vNew) {
            int nIndex = mapUnkIds[member.nId];
            ::Serialize(s, nIndex, nType, 0);
        }
    }
}

void CAddressManager::ReadFromStream(CDataStream& s, int nType, int nVersion)
{
    (void)nType;
    (void)nVersion;
    // Built aside and taken over only when the whole record has been read and checked.
    CAddressManager scratch(fnRandom);
    try {
        scratch.ReadTables(s);
    } catch (...) {
        // A failed read leaves an empty table with a fresh key, not the earlier contents, and the
        // exception still reaches the caller.
        Clear();
        throw;
    }
    SwapContents(scratch);
}

void CAddressManager::ReadTables(CDataStream& s)
{
    LOCK(cs);
    const int nType = SERIAL_DISK;
    unsigned char nFormatVersion;
    ::Unserialize(s, nFormatVersion, nType, 0);
    ::Unserialize(s, vchBucketKey, nType, 0);
    int nNew, nTried, nBuckets;
    ::Unserialize(s, nNew, nType, 0);
    ::Unserialize(s, nTried, nType, 0);
    ::Unserialize(s, nBuckets, nType, 0);
    // The counts are checked before they drive any loop or number any entry, so a damaged record
    // is refused early.
    if (nNew < 0 || nNew > NEW_BUCKET_COUNT * NEW_BUCKET_SIZE) Malformed("new count out of range");
    if (nTried < 0 || nTried > TRIED_BUCKET_COUNT * TRIED_BUCKET_SIZE) Malformed("tried count out of range");
    if (nBuckets < 0) Malformed("bucket count out of range");

    EmptyTables();
    // The stored bucket lists only make sense for the same number of buckets. Otherwise each new
    // entry is placed by its own hash, with a single reference.
    const bool fKeepBuckets = nBuckets == NEW_BUCKET_COUNT;

    int nLostNew = 0;
    for (int n = 0; n < nNew; n++) {
        CPeerAddressEntry entry;
        ::Unserialize(s, entry, nType, 0);
        if (mapAddrToId.count(entry)) Malformed("address stored twice");
        int nBucket = -1;
        if (!fKeepBuckets) {
            // Placed anew; an entry whose bucket is already full is dropped.
            nBucket = entry.ComputeNewBucket(vchBucketKey, entry.addrSource);
            if (vvNew[nBucket].size() >= static_cast<size_t>(NEW_BUCKET_SIZE)) {
                nLostNew++;
                continue;
            }
            entry.nRefCount = 1;
        }
        entry.nRandomIndex = static_cast<int>(vRandom.size());
        // The bucket must point at the copy inside mapInfo, not at the local entry, which is gone
        // after this pass. The id is the position in the stream, the number that the bucket lists
        // use.
        CPeerAddressEntry& stored = mapInfo[n] = entry;
        if (nBucket >= 0) vvNew[nBucket].insert(n, &stored);
        mapAddrToId[entry] = n;
        vRandom.push_back(n);
    }
    // Set from the stored count, not from the number kept, so the ids of dropped entries stay
    // unused and tried ids cannot collide with new ones.
    nNextId = nNew;

    int nLost = 0;
    for (int n = 0; n < nTried; n++) {
        CPeerAddressEntry entry;
        ::Unserialize(s, entry, nType, 0);
        if (mapAddrToId.count(entry)) Malformed("address stored twice");
        std::vector<int>& vTried = vvTriedBuckets[entry.ComputeTriedBucket(vchBucketKey)];
        // A full bucket drops the entry here instead of evicting a member; nLost then corrects the
        // tried count.
        if (vTried.size() >= static_cast<size_t>(TRIED_BUCKET_SIZE)) {
            nLost++;
            continue;
        }
        entry.fIsTried = true;
        entry.nRandomIndex = static_cast<int>(vRandom.size());
        vRandom.push_back(nNextId);
        mapInfo[nNextId] = entry;
        mapAddrToId[entry] = nNextId;
        vTried.push_back(nNextId);
        nNextId++;
    }
    nTriedCount = nTried - nLost;

    for (int b = 0; b < nBuckets; b++) {
        int nSize;
        ::Unserialize(s, nSize, nType, 0);
        if (nSize < 0 || nSize > NEW_BUCKET_SIZE) Malformed("bucket size out of range");
        for (int n = 0; n < nSize; n++) {
            int nIndex;
            ::Unserialize(s, nIndex, nType, 0);
            if (nIndex < 0 || nIndex >= nNew) Malformed("bucket member out of range");
            // The lists are still read and range-checked when they are not used, so the stream
            // ends up in the same place.
            if (!fKeepBuckets) continue;
            // Present for each valid index: new entries are dropped only when the buckets are
            // placed anew, and that case has already been skipped.
            CPeerAddressEntry& entry = mapInfo[nIndex];
            // Surplus references are passed over, not refused, so the count stays within the limit
            // that CheckConsistency tests.
            if (entry.nRefCount >= MAX_NEW_REFERENCES) continue;
            if (!vvNew[b].insert(nIndex, &entry)) Malformed("bucket member stored twice");
            entry.nRefCount++;
        }
    }
    nNewCount = nNew - nLostNew;

    // Every new entry must stand in a bucket.
    for (int n = 0; n < nNew; n++) {
        // Looked up with find because entries dropped above have no record, and operator[] would
        // create an empty one.
        auto it = mapInfo.find(n);
        if (it != mapInfo.end() && it->second.nRefCount == 0) Malformed("new entry in no bucket");
    }
}

//
// Inspection
//

bool CAddressManager::CheckConsistency() const
{
    LOCK(cs);
    if (static_cast<int>(vRandom.size()) != nTriedCount + nNewCount) return false;
    if (mapInfo.size() != vRandom.size() || mapAddrToId.size() != mapInfo.size()) return false;
    // Each place must name an entry that points back to it. Together with the equal sizes checked
    // above, this makes vRandom list each entry exactly once.
    for (size_t n = 0; n < vRandom.size(); n++) {
        auto it = mapInfo.find(vRandom[n]);
        if (it == mapInfo.end() || it->second.nRandomIndex != static_cast<int>(n)) return false;
    }
    int nTried = 0, nNew = 0;
    std::map<int, int> mapRefs;
    for (const std::vector<int>& vTried : vvTriedBuckets) {
        if (vTried.size() > static_cast<size_t>(TRIED_BUCKET_SIZE)) return false;
        for (int nId : vTried) {
            auto it = mapInfo.find(nId);
            if (it == mapInfo.end() || !it->second.fIsTried || it->second.nRefCount != 0) return false;
            // Refuses an id that stands twice in the tried buckets, be it in one bucket or in two.
            if (++mapRefs[nId] != 1) return false;
            nTried++;
        }
    }
    for (const CNewBucket& vNew : vvNew) {
        if (vNew.size() > static_cast<size_t>(NEW_BUCKET_SIZE)) return false;
        for (const auto& [nId, pEntry] : vNew) {
            auto it = mapInfo.find(nId);
            if (it == mapInfo.end() || &it->second != pEntry || it->second.fIsTried) return false;
            // Counts an entry at its first membership only, so one standing in three new buckets
            // adds 1 to nNew and 3 to mapRefs.
            if (++mapRefs[nId] == 1) nNew++;
        }
    }
    for (const auto& [nId, entry] : mapInfo) {
        auto itAddr = mapAddrToId.find(entry);
        if (itAddr == mapAddrToId.end() || itAddr->second != nId) return false;
        if (!entry.fIsTried && (entry.nRefCount < 1 || entry.nRefCount > MAX_NEW_REFERENCES ||
                                mapRefs[nId] != entry.nRefCount))
            return false;
        if (nId >= nNextId) return false;
    }
    // These totals also catch a tried entry that stands in no bucket: it is part of the sizes
    // compared at the start but was not counted in nTried.
    return nTried == nTriedCount && nNew == nNewCount;
}

bool CAddressManager::GetEntry(const CNetAddr& addr, CPeerAddressEntry& entryOut) const
{
    LOCK(cs);
    const CPeerAddressEntry* pEntry = FindEntry(addr);
    if (!pEntry) return false;
    // Copied under the lock, so the caller's entry stays usable after the table changes.
    entryOut = *pEntry;
    return true;
}

// Goes through all new buckets, as an entry stores only how many hold it, not which. The list is
// in ascending order and is empty for an unknown or tried address.
std::vector<int> CAddressManager::GetNewBucketsOf(const CNetAddr& addr) const
{
    LOCK(cs);
    std::vector<int> vBuckets;
    int nId;
    if (!FindEntry(addr, &nId)) return vBuckets;
    for (int b = 0; b < NEW_BUCKET_COUNT; b++)
        if (vvNew[b].count(nId)) vBuckets.push_back(b);
    return vBuckets;
}

// Returns -1 both for an unknown address and for one that is still only in the new buckets.
int CAddressManager::GetTriedBucketOf(const CNetAddr& addr) const
{
    LOCK(cs);
    int nId;
    if (!FindEntry(addr, &nId)) return -1;
    for (int b = 0; b < TRIED_BUCKET_COUNT; b++)
        if (std::find(vvTriedBuckets[b].begin(), vvTriedBuckets[b].end(), nId) != vvTriedBuckets[b].end())
            return b;
    return -1;
}

std::vector<unsigned char> CAddressManager::GetBucketKey() const
{
    LOCK(cs);
    return vchBucketKey;
}

int CAddressManager::GetNewCount() const
{
    LOCK(cs);
    return nNewCount;
}

int CAddressManager::GetTriedCount() const
{
    LOCK(cs);
    return nTriedCount;
}
