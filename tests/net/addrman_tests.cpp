/*
 * Checks the peer address manager against bucket positions, limits and a byte layout that the
 * tests work out for themselves. A typical test builds a CAddressManager on seeded or scripted
 * random draws, under a clock pinned to NOW, and feeds it addresses from chosen sources. An
 * address starts in new buckets, RecordSuccess moves it to a tried bucket, and GetEntry and the
 * bucket getters show where it stands; CheckConsistency then looks at the whole. The storage tests
 * write a filled manager to bytes, alter them where needed, and read them into another manager.
 */
#include "net/addrman.h"
#include "util/time.h"

#include "common/logcapture.h"
#include "common/testbytes.h"
#include "net/addrmantestutil.h"

#include <gtest/gtest.h>

#include <functional>
#include <ios>
#include <set>
#include <string>
#include <vector>

namespace {

// Ages in the tests are offsets from this one moment. It fits in 32 bits, which the casts to the
// type of nSeenTime rely on.
const int64_t NOW = 1700000000;

// Bucket positions depend on the key a manager holds, so the helpers search for addresses that
// share a bucket under that key; a fixed list would fit one key only.
class AddressManagerTest : public testing::Test
{
protected:
    // Calls that take no time argument, such as AddAddress and SelectAddress, then see NOW as the
    // current time.
    void SetUp() override { SetTimeOverride(NOW); }
    void TearDown() override { SetTimeOverride(0); }

    // Public IPv4 addresses whose new bucket, as reported by source, is nBucket.
    static std::vector<CNetAddr> AddressesInNewBucket(const std::vector<unsigned char>& key, const CNetAddr& source,
                                                     int nBucket, size_t nCount, uint32_t nStart = 0x01000000)
    {
        std::vector<CNetAddr> v;
        // One address per /16, skipping the ranges the manager refuses (10/8, for one), which a
        // search for a bucket of a random key may run into.
        for (uint32_t n = nStart; v.size() < nCount; n += 0x10000)
            if (IPv4Addr(n + 1).IsPubliclyRoutable() && recipe::NewBucket(key, IPv4Addr(n + 1), source) == nBucket)
                v.push_back(IPv4Addr(n + 1));
        return v;
    }

    // Public IPv4 services whose tried bucket is nBucket.
    static std::vector<CService> ServicesInTriedBucket(const std::vector<unsigned char>& key, int nBucket,
                                                       size_t nCount)
    {
        std::vector<CService> v;
        for (uint32_t n = 0x01000001; v.size() < nCount; n += 0x100)
            if (IPv4Addr(n).IsPubliclyRoutable() && recipe::TriedBucket(key, CService(IPv4Addr(n), 33112)) == nBucket)
                v.push_back(CService(IPv4Addr(n), 33112));
        return v;
    }
};

} // namespace

TEST_F(AddressManagerTest, EmptyManager)
{
    CAddressManager am(SeededRandom(1));
    EXPECT_EQ(am.GetCount(), 0);
    EXPECT_TRUE(am.SampleAddresses().empty());
    // Both ends of the bias are included, so neither an empty tried table nor an empty new one may
    // keep the selection looping. The answer is a default service with a placeholder time, so a
    // caller has to test the service to see that nothing was chosen.
    for (int nBias : {0, 10, 50, 90, 100}) {
        CPeerAddress addr = am.SelectAddress(nBias);
        EXPECT_EQ(static_cast<const CService&>(addr), CService()) << nBias;
        EXPECT_EQ(addr.nSeenTime, 100000000u);
    }
    EXPECT_EQ(am.GetBucketKey().size(), 32u);
    EXPECT_NE(am.GetBucketKey(), CAddressManager().GetBucketKey()) << "each manager draws its own key";
    EXPECT_TRUE(am.CheckConsistency());
}

TEST_F(AddressManagerTest, BucketPositionsFollowTheKeyedHash)
{
    CAddressManager am(SeededRandom(2));
    // The expected buckets are computed from the manager's own key, so the test holds whatever key
    // was drawn.
    const std::vector<unsigned char> key = am.GetBucketKey();
    const CNetAddr source = IPv4Addr("100.64.7.1") /* shared address space is routable here */;
    const char* texts[] = {"1.2.3.4", "8.8.4.4", "203.0.114.9", "151.101.1.69"};
    for (const char* text : texts) {
        CService service(IPv4Addr(text), 33112);
        ASSERT_TRUE(am.AddAddress(PeerAt(service, 33112, NOW), source)) << text;
        EXPECT_EQ(am.GetNewBucketsOf(service), std::vector<int>{recipe::NewBucket(key, service, source)}) << text;
        EXPECT_EQ(am.GetTriedBucketOf(service), -1);

        // A success takes the address out of its new buckets and puts it into a single tried one.
        // The checks before this call see -1 for the tried bucket, the checks after it an empty
        // list of new ones.
        am.RecordSuccess(service, NOW);
        EXPECT_TRUE(am.GetNewBucketsOf(service).empty());
        EXPECT_EQ(am.GetTriedBucketOf(service), recipe::TriedBucket(key, service)) << text;
    }
    EXPECT_EQ(am.GetTriedCount(), 4);
    EXPECT_EQ(am.GetNewCount(), 0);
    EXPECT_TRUE(am.CheckConsistency());
}

TEST_F(AddressManagerTest, OneSourceGroupReachesAtMost32NewBuckets)
{
    CAddressManager am(SeededRandom(3));
    const CNetAddr source = IPv4Addr("5.6.7.8");
    std::set<int> setBuckets;
    for (uint32_t n = 0; n < 2000; n++) {
        CNetAddr addr = IPv4Addr(0x0b000001 + (n << 16));
        am.AddAddress(PeerAt(addr, 33112, NOW), source);
        // The buckets are read right after the add, because a bucket holds 64 and a later add may
        // push this address out again.
        for (int b : am.GetNewBucketsOf(addr))
            setBuckets.insert(b);
    }
    // Exactly the buckets of the 32 values of the first hash (two values may share a bucket).
    std::set<int> setAllowed;
    // The second hash takes the key, the source's group and h, but not the address. That is why
    // one source group is confined to these buckets, however many addresses it reports.
    for (uint64_t h = 0; h < 32; h++) {
        std::string s;
        recipe::AppendVector(s, am.GetBucketKey());
        recipe::AppendVector(s, source.GetAddressGroup());
        recipe::AppendUint64(s, h);
        setAllowed.insert(static_cast<int>(recipe::Low64(s) % 256));
    }
    EXPECT_EQ(setBuckets, setAllowed);
    EXPECT_TRUE(am.CheckConsistency());
}

TEST_F(AddressManagerTest, AddingRules)
{
    CAddressManager am(SeededRandom(4));
    const CNetAddr source = IPv4Addr("5.6.7.8");
    const CService service(IPv4Addr("1.2.3.4"), 33112);

    // Unroutable addresses are refused.
    for (const char* text : {"10.0.0.1", "127.0.0.1", "192.168.1.1", "0.0.0.0"})
        EXPECT_FALSE(am.AddAddress(PeerAt(IPv4Addr(text), 33112, NOW), source)) << text;
    EXPECT_EQ(am.GetCount(), 0);

    std::string strLog;
    // AddAddress returns true here because a new entry was made; the log line names the source and
    // the sizes of both tables after the add.
    strLog = CaptureDebugLog([&] { EXPECT_TRUE(am.AddAddress(PeerAt(service, 33112, NOW - 100), source)); });
    EXPECT_EQ(strLog, "Added 1.2.3.4:33112 from 5.6.7.8: 0 tried, 1 new\n");

    // The same again changes nothing.
    strLog = CaptureDebugLog([&] { EXPECT_FALSE(am.AddAddress(PeerAt(service, 33112, NOW - 100), source)); });
    EXPECT_EQ(strLog, "");

    // Another port is the same entry; its port stays, and the other port's records do nothing.
    CPeerAddress otherPort = PeerAt(service, 8333, NOW);
    // PeerAt gives service bit 1, so merging 4 into it yields 5. The false result below therefore
    // means that no entry or reference was gained, not that the entry stayed as it was.
    otherPort.nServices = 4;
    EXPECT_FALSE(am.AddAddress(otherPort, source));
    EXPECT_EQ(am.GetCount(), 1);
    CPeerAddressEntry entry;
    ASSERT_TRUE(am.GetEntry(service, entry));
    EXPECT_EQ(entry.GetPortNumber(), 33112);
    EXPECT_EQ(entry.nServices, 5u) << "services are merged";
    EXPECT_EQ(entry.addrSource, source);
    // Entries are found by address alone, but the three Record calls also compare the port. A peer
    // on port 8333 thus can't mark the entry for port 33112 as tried.
    CService wrongPort(service, 8333);
    am.RecordAttempt(wrongPort, NOW);
    am.RecordSuccess(wrongPort, NOW);
    am.RecordConnected(wrongPort, NOW + 5000);
    ASSERT_TRUE(am.GetEntry(service, entry));
    EXPECT_EQ(entry.nAttemptCount, 0);
    EXPECT_EQ(entry.nLastGood, 0);
    EXPECT_FALSE(entry.fIsTried);

    // The time penalty sets a new entry's time back.
    CNetAddr other = IPv4Addr("9.9.9.9");
    EXPECT_TRUE(am.AddAddress(PeerAt(other, 33112, NOW), source, 7200));
    ASSERT_TRUE(am.GetEntry(other, entry));
    EXPECT_EQ(entry.nSeenTime, static_cast<uint32_t>(NOW - 7200));
    EXPECT_TRUE(am.CheckConsistency());
}

TEST_F(AddressManagerTest, AddAddressesCountsAndLogsOnce)
{
    CAddressManager am(SeededRandom(5));
    std::vector<CPeerAddress> v = {PeerAt(IPv4Addr("1.2.3.4"), 1, NOW), PeerAt(IPv4Addr("10.0.0.1"), 1, NOW),
                                   PeerAt(IPv4Addr("2.3.4.5"), 1, NOW), PeerAt(IPv4Addr("1.2.3.4"), 1, NOW)};
    std::string strLog = CaptureDebugLog([&] { EXPECT_TRUE(am.AddAddresses(v, IPv4Addr("5.6.7.8"))); });
    EXPECT_EQ(strLog, "Added 2 addresses from 5.6.7.8: 0 tried, 2 new\n");
    strLog = CaptureDebugLog([&] { EXPECT_FALSE(am.AddAddresses(v, IPv4Addr("5.6.7.8"))); });
    EXPECT_EQ(strLog, "");
}

TEST_F(AddressManagerTest, AnEntryHoldsAtMostFourNewReferences)
{
    // Every draw 0: each further reference is taken whenever the rules allow one.
    CAddressManager am([](int) { return 0; });
    const CService service(IPv4Addr("1.2.3.4"), 33112);
    std::set<int> setSeen;
    for (uint32_t n = 0; n < 200; n++) {
        // A newer time from another source group each time.
        CNetAddr source = IPv4Addr(0x20000001 + (n << 16));
        // The reported time climbs by 500 seconds a round, from NOW - 100000 to NOW - 500, so each
        // report is newer than the one before and still not ahead of the clock.
        am.AddAddress(PeerAt(service, 33112, NOW - 100000 + n * 500), source);
        setSeen.insert(static_cast<int>(am.GetNewBucketsOf(service).size()));
    }
    CPeerAddressEntry entry;
    ASSERT_TRUE(am.GetEntry(service, entry));
    EXPECT_EQ(entry.nRefCount, MAX_NEW_REFERENCES);
    EXPECT_EQ(am.GetNewBucketsOf(service).size(), 4u);
    // The set holds the reference count after each add; its largest member shows that the cap was
    // reached and at no point exceeded.
    EXPECT_EQ(*setSeen.rbegin(), 4);
    EXPECT_EQ(am.GetCount(), 1);
    EXPECT_TRUE(am.CheckConsistency());

    // An address reported with time 0 never gains a reference.
    CAddressManager am2([](int) { return 0; });
    am2.AddAddress(PeerAt(service, 33112, NOW), IPv4Addr("5.6.7.8"));
    for (uint32_t n = 0; n < 50; n++)
        am2.AddAddress(PeerAt(service, 33112, 0), IPv4Addr(0x20000001 + (n << 16)));
    // Fifty further source groups with draws of 0 would have filled all four references, so the
    // time of 0 is what holds the count at one.
    EXPECT_EQ(am2.GetNewBucketsOf(service).size(), 1u);
}

TEST_F(AddressManagerTest, AFullNewBucketDropsAHopelessMemberFirst)
{
    CAddressManager am(SeededRandom(6));
    const CNetAddr source = IPv4Addr("5.6.7.8");
    const int nBucket = recipe::NewBucket(am.GetBucketKey(), IPv4Addr("1.0.0.1"), source);
    // 64 addresses fill the bucket and the 65th overflows it. They all come from one source, since
    // another source group would lead them to other buckets.
    std::vector<CNetAddr> v = AddressesInNewBucket(am.GetBucketKey(), source, nBucket, 65);

    // Member 10 was never seen (time 0): hopeless.
    for (size_t i = 0; i < 64; i++)
        ASSERT_TRUE(am.AddAddress(PeerAt(v[i], 33112, i == 10 ? 0 : NOW - 1000), source));
    CPeerAddressEntry entry;
    ASSERT_TRUE(am.GetEntry(v[10], entry));
    EXPECT_EQ(entry.nSeenTime, 0u);

    ASSERT_TRUE(am.AddAddress(PeerAt(v[64], 33112, NOW - 1000), source));
    // 64 members, plus the newcomer, minus the one dropped. The dropped member had no other new
    // bucket, so its entry disappears from the manager altogether.
    EXPECT_EQ(am.GetCount(), 64);
    EXPECT_FALSE(am.GetEntry(v[10], entry)) << "the hopeless member went";
    EXPECT_EQ(am.GetNewBucketsOf(v[64]), std::vector<int>{nBucket});
    EXPECT_TRUE(am.CheckConsistency());
}

TEST_F(AddressManagerTest, AFullNewBucketWithoutHopelessMembersDropsTheOldestOfFour)
{
    // Once scripted, the draws are 3, 7, 7, 20: positions 3, 7 and 20 in ascending id order are
    // the candidates.
    std::vector<int> vDraws = {3, 7, 7, 20};
    size_t nNext = 0;
    bool fScripted = false;
    // Until fScripted is set the draws are n - 1, so filling the bucket uses up none of the
    // script. Once the four values are spent, draws go back to n - 1.
    CAddressManager am([&](int n) { return fScripted && nNext < vDraws.size() ? vDraws[nNext++] : n - 1; });
    const CNetAddr source = IPv4Addr("5.6.7.8");
    const int nBucket = recipe::NewBucket(am.GetBucketKey(), IPv4Addr("1.0.0.1"), source);
    std::vector<CNetAddr> v = AddressesInNewBucket(am.GetBucketKey(), source, nBucket, 65);
    // Ids ascend with the adds. v[20] is older than v[3]; v[50] is the oldest of all but is not
    // drawn.
    for (size_t i = 0; i < 64; i++) {
        // Ages in seconds: v[3] 5000, v[7] 1000, v[20] 6000, v[50] 10000. None is near the 30 days
        // that would make a member hopeless, so the choice falls to the drawn candidates, and
        // v[20] is the oldest of those.
        uint32_t nTime = NOW - 1000 - (i == 20 ? 5000 : i == 3 ? 4000 : i == 50 ? 9000 : 0);
        ASSERT_TRUE(am.AddAddress(PeerAt(v[i], 33112, nTime), source));
    }
    fScripted = true;
    ASSERT_TRUE(am.AddAddress(PeerAt(v[64], 33112, NOW - 1000), source));
    EXPECT_EQ(nNext, 4u) << "four positions drawn";
    CPeerAddressEntry entry;
    EXPECT_FALSE(am.GetEntry(v[20], entry));
    EXPECT_TRUE(am.GetEntry(v[3], entry));
    EXPECT_TRUE(am.GetEntry(v[50], entry));
    EXPECT_EQ(am.GetCount(), 64);
    EXPECT_TRUE(am.CheckConsistency());
}

TEST_F(AddressManagerTest, AFullTriedBucketSendsTheOldestOfFourBackToNew)
{
    // Every draw 0: the eviction candidates are slots 0 to 3 as they were appended.
    CAddressManager am([](int) { return 0; });
    const std::vector<unsigned char> key = am.GetBucketKey();
    const int nBucket = recipe::TriedBucket(key, CService(IPv4Addr("1.0.0.1"), 33112));
    std::vector<CService> v = ServicesInTriedBucket(key, nBucket, 65);
    for (size_t i = 0; i < 65; i++) {
        // One source group per address, so that the new buckets never fill.
        ASSERT_TRUE(am.AddAddress(PeerAt(v[i], 33112, NOW - 1000), IPv4Addr(0x30000001 + (i << 16))));
    }
    // Slot 2 has the oldest success of slots 0 to 3; slot 40 is older still but no candidate.
    for (size_t i = 0; i < 64; i++)
        am.RecordSuccess(v[i], NOW - 500 + (i == 2 ? -300 : i == 40 ? -400 : static_cast<int64_t>(i)));
    // The 65th address has no success yet, so it is the one left in the new table.
    EXPECT_EQ(am.GetTriedCount(), 64);
    EXPECT_EQ(am.GetNewCount(), 1);

    // Success times of the candidates: slot 0 NOW - 500, slot 1 NOW - 499, slot 2 NOW - 800, slot
    // 3 NOW - 497. Slot 2 loses its place, although slot 40 with NOW - 900 is older.
    std::string strLog = CaptureDebugLog([&] { am.RecordSuccess(v[64], NOW); });
    EXPECT_EQ(strLog, "Moving " + v[64].ToIPPortString() + " to tried\n");
    EXPECT_EQ(am.GetTriedCount(), 64);
    // The count is 1 before and after, but for another address: v[64] leaves the new table and
    // v[2] enters it.
    EXPECT_EQ(am.GetNewCount(), 1);
    EXPECT_EQ(am.GetTriedBucketOf(v[64]), nBucket);
    EXPECT_EQ(am.GetTriedBucketOf(v[2]), -1);
    CPeerAddressEntry evicted;
    ASSERT_TRUE(am.GetEntry(v[2], evicted));
    EXPECT_FALSE(evicted.fIsTried);
    EXPECT_EQ(evicted.nRefCount, 1);
    // The evicted entry keeps its recorded source, and that source decides which new bucket it
    // returns to.
    EXPECT_EQ(am.GetNewBucketsOf(v[2]), std::vector<int>{recipe::NewBucket(key, v[2], evicted.addrSource)});
    EXPECT_EQ(am.GetTriedBucketOf(v[40]), nBucket);
    EXPECT_TRUE(am.CheckConsistency());
}

TEST_F(AddressManagerTest, AttemptSuccessAndConnectedTimes)
{
    CAddressManager am(SeededRandom(7));
    const CService service(IPv4Addr("1.2.3.4"), 33112);
    ASSERT_TRUE(am.AddAddress(PeerAt(service, 33112, NOW - 5000), IPv4Addr("5.6.7.8")));
    am.RecordAttempt(service, NOW - 10);
    am.RecordAttempt(service, NOW - 5);
    CPeerAddressEntry entry;
    ASSERT_TRUE(am.GetEntry(service, entry));
    EXPECT_EQ(entry.nAttemptCount, 2);
    EXPECT_EQ(entry.nLastAttempt, NOW - 5);

    // A success clears the failures counted so far and sets both the last success and the seen
    // time to the time passed in, here raising the seen time from NOW - 5000 to NOW - 4000.
    am.RecordSuccess(service, NOW - 4000);
    ASSERT_TRUE(am.GetEntry(service, entry));
    EXPECT_TRUE(entry.fIsTried);
    EXPECT_EQ(entry.nAttemptCount, 0);
    EXPECT_EQ(entry.nLastGood, NOW - 4000);
    EXPECT_EQ(entry.nSeenTime, static_cast<uint32_t>(NOW - 4000));

    // The time is refreshed only when more than 1200 seconds old.
    am.RecordConnected(service, NOW - 4000 + 1200);
    ASSERT_TRUE(am.GetEntry(service, entry));
    EXPECT_EQ(entry.nSeenTime, static_cast<uint32_t>(NOW - 4000));
    am.RecordConnected(service, NOW - 4000 + 1201);
    ASSERT_TRUE(am.GetEntry(service, entry));
    EXPECT_EQ(entry.nSeenTime, static_cast<uint32_t>(NOW - 4000 + 1201));

    // A tried address reported again gains no new bucket.
    EXPECT_FALSE(am.AddAddress(PeerAt(service, 33112, NOW), IPv4Addr("9.9.9.9")));
    EXPECT_TRUE(am.GetNewBucketsOf(service).empty());
    EXPECT_TRUE(am.CheckConsistency());
}

TEST_F(AddressManagerTest, HopelessAndWeight)
{
    struct Case
    {
        int64_t nLastAttempt;
        int64_t nSeenAgo; // NOW - nSeenTime; nSeenTime 0 when INT64_MIN
        int64_t nLastGood;
        int nAttempts;
        bool fHopeless;
        const char* what;
    };
    // Most rows sit on either side of a limit: 60 and 61 seconds since the last attempt, 600 and
    // 601 seconds ahead, 2592000 seconds (30 days) and 604800 seconds (7 days), each with one
    // more. An attempt within the last minute outranks the other rules, as the second row shows:
    // never seen and five failures, yet not hopeless.
    const Case cases[] = {
        {0, 100, 0, 0, false, "fresh"},
        {NOW - 60, INT64_MIN, 0, 5, false, "tried in the last minute"},
        {NOW - 61, INT64_MIN, 0, 0, true, "never seen"},
        {0, -601, 0, 0, true, "more than 10 minutes ahead"},
        {0, -600, 0, 0, false, "10 minutes ahead"},
        {0, 2592001, 0, 0, true, "older than 30 days"},
        {0, 2592000, 0, 0, false, "30 days"},
        {0, 100, 0, 3, true, "3 failures and never a success"},
        {0, 100, NOW - 604801, 10, true, "10 failures, no success for a week"},
        {0, 100, NOW - 604800, 10, false, "10 failures, a success a week ago"},
        {0, 100, NOW - 604801, 9, false, "9 failures"},
    };
    for (const Case& c : cases) {
        CPeerAddressEntry e(PeerAt(IPv4Addr("1.2.3.4"), 1, 0), CNetAddr());
        e.nLastAttempt = c.nLastAttempt;
        // INT64_MIN marks a seen time of 0, which no row could spell as an age without writing out
        // NOW itself.
        e.nSeenTime = c.nSeenAgo == INT64_MIN ? 0 : static_cast<uint32_t>(NOW - c.nSeenAgo);
        e.nLastGood = c.nLastGood;
        e.nAttemptCount = c.nAttempts;
        EXPECT_EQ(e.IsHopeless(NOW), c.fHopeless) << c.what;
    }

    CPeerAddressEntry e(PeerAt(IPv4Addr("1.2.3.4"), 1, static_cast<uint32_t>(NOW - 600)), CNetAddr());
    // An age of 600 seconds halves the weight.
    EXPECT_DOUBLE_EQ(e.GetSelectionWeight(NOW), 0.5);
    e.nSeenTime = static_cast<uint32_t>(NOW + 100);
    EXPECT_DOUBLE_EQ(e.GetSelectionWeight(NOW), 1.0) << "a time ahead counts as now";
    // An attempt less than 600 seconds ago cuts the weight to a hundredth; at exactly 600 the cut
    // is gone, so the last check sees the failures alone: two of them divide by 1.5 * 1.5 = 2.25.
    e.nLastAttempt = NOW - 599;
    EXPECT_DOUBLE_EQ(e.GetSelectionWeight(NOW), 0.01);
    e.nLastAttempt = NOW - 600;
    e.nAttemptCount = 2;
    EXPECT_DOUBLE_EQ(e.GetSelectionWeight(NOW), 1.0 / 2.25);
}

TEST_F(AddressManagerTest, SelectionFollowsTheBias)
{
    CAddressManager am(SeededRandom(8));
    std::set<CService> setTried, setNew;
    // Every address has its own group and its own source group, which spreads them over the
    // buckets. The first 16 move to tried, leaving two tables of 16.
    for (uint32_t i = 0; i < 32; i++) {
        CService service(IPv4Addr(0x0b000001 + (i << 16)), 33112);
        ASSERT_TRUE(am.AddAddress(PeerAt(service, 33112, NOW - 100), IPv4Addr(0x40000001 + (i << 16))));
        if (i < 16) {
            am.RecordSuccess(service, NOW - 3600);
            setTried.insert(service);
        } else {
            setNew.insert(service);
        }
    }
    ASSERT_EQ(am.GetTriedCount(), 16);
    ASSERT_EQ(am.GetNewCount(), 16);

    // Gives the share of draws that came from the tried table, and checks on the way that any
    // other result is one of the new addresses, never a default one.
    auto fractionTried = [&](int nBias) {
        int nTried = 0;
        const int nDraws = 2000;
        for (int n = 0; n < nDraws; n++) {
            CService chosen = am.SelectAddress(nBias);
            if (setTried.count(chosen))
                nTried++;
            else
                EXPECT_TRUE(setNew.count(chosen)) << chosen.ToText();
        }
        return static_cast<double>(nTried) / nDraws;
    };
    // Exact comparison works here: 2000 / 2000 and 0 / 2000 have exact values. The 50 and 10 cases
    // are random, and their margins are over four standard deviations of 2000 draws (about 0.011
    // and 0.007).
    EXPECT_EQ(fractionTried(0), 1.0);
    EXPECT_EQ(fractionTried(100), 0.0);
    // Equal table sizes: the bias is the share of the new table.
    EXPECT_NEAR(fractionTried(50), 0.5, 0.05);
    EXPECT_NEAR(fractionTried(10), 0.9, 0.03);

    // A table the bias excludes that is empty: nothing is chosen, at once.
    CAddressManager amNewOnly(SeededRandom(9));
    ASSERT_TRUE(amNewOnly.AddAddress(PeerAt(IPv4Addr("1.2.3.4"), 1, NOW), IPv4Addr("5.6.7.8")));
    EXPECT_EQ(static_cast<CService>(amNewOnly.SelectAddress(0)), CService());
    EXPECT_EQ(static_cast<CService>(amNewOnly.SelectAddress(100)), CService(IPv4Addr("1.2.3.4"), 1));
}

TEST_F(AddressManagerTest, RecentAttemptsAndFailuresAreChosenLess)
{
    CAddressManager am(SeededRandom(10));
    const CService fresh(IPv4Addr("1.2.3.4"), 1), failing(IPv4Addr("2.3.4.5"), 1);
    ASSERT_TRUE(am.AddAddress(PeerAt(fresh, 1, NOW), IPv4Addr("5.6.7.8")));
    ASSERT_TRUE(am.AddAddress(PeerAt(failing, 1, NOW), IPv4Addr("6.7.8.9")));
    // 1.5 to the power of -3000 is about 10^-528, far below the smallest double. The attempts are
    // 700 seconds old, past the ten-minute cut, so the failure count alone makes the difference.
    for (int n = 0; n < 3000; n++)
        am.RecordAttempt(failing, NOW - 700); // weight underflows to 0
    int nFresh = 0;
    for (int n = 0; n < 500; n++)
        if (static_cast<CService>(am.SelectAddress(50)) == fresh) nFresh++;
    // The bar is 480 of 500, so the test does not demand that the failing address is never picked.
    EXPECT_GT(nFresh, 480);

    // With only the failing address left, selection still returns it (and returns at all).
    CAddressManager amOne(SeededRandom(11));
    ASSERT_TRUE(amOne.AddAddress(PeerAt(failing, 1, NOW), IPv4Addr("6.7.8.9")));
    for (int n = 0; n < 3000; n++)
        amOne.RecordAttempt(failing, NOW - 700);
    // A weight of 0 must not make the selection loop forever when there is nothing else to choose.
    EXPECT_EQ(static_cast<CService>(amOne.SelectAddress(50)), failing);
}

TEST_F(AddressManagerTest, SamplesAre23PercentCappedAt2500)
{
    CAddressManager am(SeededRandom(12));
    for (uint32_t i = 0; i < 4; i++)
        am.AddAddress(PeerAt(IPv4Addr(0x0b000001 + (i << 16)), 1, NOW), IPv4Addr(0x50000001 + (i << 16)));
    EXPECT_TRUE(am.SampleAddresses().empty()) << "23% of 4 rounds down to 0";

    for (uint32_t i = 4; i < 100; i++)
        am.AddAddress(PeerAt(IPv4Addr(0x0b000001 + (i << 16)), 1, NOW), IPv4Addr(0x50000001 + (i << 16)));
    ASSERT_EQ(am.GetCount(), 100);
    std::vector<CPeerAddress> v = am.SampleAddresses();
    EXPECT_EQ(v.size(), 23u);
    // A set drops repeats, so its size of 23 shows that no address was sampled twice.
    std::set<CService> setDistinct(v.begin(), v.end());
    EXPECT_EQ(setDistinct.size(), 23u);
    EXPECT_TRUE(am.CheckConsistency()) << "the shuffle keeps the random positions right";

    // Stepping by 0x10001 changes the group and the last two bytes together, so no address
    // repeats.
    for (uint32_t i = 100; i < 11000; i++)
        am.AddAddress(PeerAt(IPv4Addr(0x0b000001 + i * 0x10001), 1, NOW), IPv4Addr(0x50000001 + (i << 12)));
    // Full buckets may have dropped some of the 11000, so the count is checked, not assumed: the
    // cap comes into play from 10874 entries on, as 10874 * 23 / 100 is 2501.
    ASSERT_GT(am.GetCount() * 23 / 100, 2500);
    EXPECT_EQ(am.SampleAddresses().size(), 2500u);
    EXPECT_TRUE(am.CheckConsistency());
}

namespace {

// A manager of 40 new entries (some with two references) and 10 tried ones.
void FillSample(CAddressManager& am)
{
    // The order inside the loop matters: the second report has to come before the success, as a
    // tried address gains no new reference, and the attempt after it, as a success would set the
    // count back to 0. So entries 42 and 49 are tried and still carry one failed attempt.
    for (uint32_t i = 0; i < 50; i++) {
        CService service(IPv4Addr(0x0b000001 + (i << 16)), static_cast<uint16_t>(1000 + i));
        am.AddAddress(PeerAt(service, service.GetPortNumber(), static_cast<uint32_t>(NOW - 1000 - i)),
                      IPv4Addr(0x60000001 + (i << 16)));
        // This report is about 1000 seconds newer and comes from another source group, so it can
        // earn a second reference. Its port of 1 is ignored, since the entry keeps its first port.
        if (i % 5 == 0) am.AddAddress(PeerAt(service, 1, static_cast<uint32_t>(NOW - i)), IPv4Addr("7.7.7.7"));
        if (i >= 40) am.RecordSuccess(service, NOW - 100 + i);
        if (i % 7 == 0) am.RecordAttempt(service, NOW - 50);
    }
}

// The stored form as plain bytes, so that tests can compare two records or damage a copy.
std::vector<unsigned char> Record(const CAddressManager& am)
{
    CDataStream ss(SERIAL_DISK, CLIENT_VERSION_NUMBER);
    am.WriteToStream(ss, SERIAL_DISK, CLIENT_VERSION_NUMBER);
    return std::vector<unsigned char>(ss.begin(), ss.end());
}

void ReadRecord(CAddressManager& am, const std::vector<unsigned char>& v)
{
    CDataStream ss(v, SERIAL_DISK, CLIENT_VERSION_NUMBER);
    am.ReadFromStream(ss, SERIAL_DISK, CLIENT_VERSION_NUMBER);
}

// Overwrites four bytes in place, lowest byte first as in the record; -1 becomes ff ff ff ff. The
// vector must already reach to nOffset + 4.
void PutInt32(std::vector<unsigned char>& v, size_t nOffset, int32_t n)
{
    for (int i = 0; i < 4; i++)
        v[nOffset + i] = static_cast<unsigned char>((static_cast<uint32_t>(n) >> (8 * i)) & 0xff);
}

// Offsets in a record with a 32-byte key.
const size_t OFFSET_NEW_COUNT = 1 + 33;
// The new count and the tried count, four bytes each, stand before the bucket count: 34 + 8 = 42,
// and the entries start at 46.
const size_t OFFSET_BUCKET_COUNT = OFFSET_NEW_COUNT + 8;
const size_t OFFSET_ENTRIES = OFFSET_BUCKET_COUNT + 4;
// Version 4, time 4, services 8, address 16, port 2, source 16, last success 8, attempts 4: 62
// bytes.
const size_t ENTRY_SIZE = 62;

} // namespace

TEST_F(AddressManagerTest, StoredRecordLayout)
{
    CAddressManager am([](int) { return 0; });
    const CService service(IPv4Addr("1.2.3.4"), 33112);
    ASSERT_TRUE(am.AddAddress(PeerAt(service, 33112, 0x11223344), IPv4Addr("5.6.7.8")));
    am.RecordAttempt(service, NOW);
    std::vector<unsigned char> v = Record(am);
    const int nBucket = am.GetNewBucketsOf(service)[0];

    // Integers are stored lowest byte first, so the time 0x11223344 reads 44332211. The port is
    // the exception: 33112 is 0x8158 and stands as 8158. The attempt's time, NOW, appears nowhere;
    // only its count does.
    std::string strExpected = "00"                              // format version
                              "20" + HexOf(am.GetBucketKey()) + // key
                              "01000000"                        // new count
                              "00000000"                        // tried count
                              "00010000"                        // 256 buckets
                              // the entry: version 0, time, services, address, port, source,
                              // last success, attempts
                              "00000000" "44332211" "0100000000000000"
                              "00000000000000000000ffff01020304" "8158"
                              "00000000000000000000ffff05060708"
                              "0000000000000000" "01000000";
    // A list is a count followed by that many entry indexes. The one filled bucket holds count 1
    // and index 0; every other list is just a count of 0.
    for (int b = 0; b < 256; b++)
        strExpected += b == nBucket ? "0100000000000000" : "00000000";
    EXPECT_EQ(HexOf(v), strExpected);
    // 46 + 62 + 1024 + 4 = 1136 bytes, the last 4 being the single index.
    EXPECT_EQ(v.size(), OFFSET_ENTRIES + ENTRY_SIZE + 256 * 4 + 4);
}

TEST_F(AddressManagerTest, StoredRecordRoundTrips)
{
    CAddressManager am(SeededRandom(13));
    FillSample(am);
    ASSERT_EQ(am.GetTriedCount(), 10);
    ASSERT_EQ(am.GetNewCount(), 40);

    // A different seed, so that equal buckets can only come from the record.
    CAddressManager back(SeededRandom(14));
    ReadRecord(back, Record(am));
    EXPECT_EQ(back.GetBucketKey(), am.GetBucketKey());
    EXPECT_EQ(back.GetCount(), 50);
    EXPECT_EQ(back.GetTriedCount(), 10);
    EXPECT_EQ(back.GetNewCount(), 40);
    EXPECT_TRUE(back.CheckConsistency());
    for (uint32_t i = 0; i < 50; i++) {
        CNetAddr addr = IPv4Addr(0x0b000001 + (i << 16));
        CPeerAddressEntry a, b;
        ASSERT_TRUE(am.GetEntry(addr, a));
        ASSERT_TRUE(back.GetEntry(addr, b));
        EXPECT_EQ(static_cast<const CService&>(b), static_cast<const CService&>(a));
        EXPECT_EQ(b.nSeenTime, a.nSeenTime);
        EXPECT_EQ(b.nServices, a.nServices);
        EXPECT_EQ(b.addrSource, a.addrSource);
        EXPECT_EQ(b.nLastGood, a.nLastGood);
        EXPECT_EQ(b.nAttemptCount, a.nAttemptCount);
        EXPECT_EQ(b.nLastAttempt, 0) << "not stored";
        EXPECT_EQ(b.fIsTried, a.fIsTried);
        EXPECT_EQ(back.GetNewBucketsOf(addr), am.GetNewBucketsOf(addr));
        EXPECT_EQ(back.GetTriedBucketOf(addr), am.GetTriedBucketOf(addr));
    }
    // Equal bytes also show that the entries and the bucket lists kept their order, which the
    // checks by address above can't see.
    EXPECT_EQ(Record(back), Record(am)) << "written again, the same record";
}

TEST_F(AddressManagerTest, ARecordOfAnotherBucketCountIsPlacedAnew)
{
    CAddressManager am(SeededRandom(15));
    FillSample(am);
    std::vector<unsigned char> v = Record(am);
    // 255 lists are read and ignored (the 256th is left unread).
    PutInt32(v, OFFSET_BUCKET_COUNT, 255);
    CAddressManager back(SeededRandom(16));
    ReadRecord(back, v);
    EXPECT_EQ(back.GetNewCount(), 40);
    EXPECT_EQ(back.GetTriedCount(), 10);
    EXPECT_TRUE(back.CheckConsistency());
    // Entries 0 to 39 are the new ones. Those with a second reference lose it here, because the
    // lists that held it are not used and the entry itself stores only one source.
    for (uint32_t i = 0; i < 40; i++) {
        CNetAddr addr = IPv4Addr(0x0b000001 + (i << 16));
        CPeerAddressEntry e;
        ASSERT_TRUE(back.GetEntry(addr, e));
        EXPECT_EQ(back.GetNewBucketsOf(addr),
                  std::vector<int>{recipe::NewBucket(back.GetBucketKey(), addr, e.addrSource)})
            << "one reference, in the bucket of its own source";
    }
}

TEST_F(AddressManagerTest, TriedRecordsBeyondABucketAreDropped)
{
    // A hand-made record of 66 tried entries that all fall into one tried bucket.
    CAddressManager am(SeededRandom(18));
    // The record is written with the key of the manager that will read it, so the bucket 7
    // searched for here is still the right one after loading.
    const std::vector<unsigned char> key = am.GetBucketKey();
    std::vector<CService> v = ServicesInTriedBucket(key, 7, 66);
    CDataStream ss(SERIAL_DISK, CLIENT_VERSION_NUMBER);
    // The casts fix the width of each field: one byte for the format version, four for each count.
    // Writing the key as a vector adds its length byte.
    ss << static_cast<unsigned char>(0) << key << int32_t(0) << int32_t(66) << int32_t(256);
    for (const CService& service : v) {
        CPeerAddressEntry entry(PeerAt(service, service.GetPortNumber(), NOW), IPv4Addr("5.6.7.8"));
        entry.nLastGood = NOW;
        ::Serialize(ss, entry, SERIAL_DISK, 0);
    }
    for (int b = 0; b < 256; b++)
        ss << int32_t(0);
    am.ReadFromStream(ss, SERIAL_DISK, CLIENT_VERSION_NUMBER);
    EXPECT_EQ(am.GetTriedCount(), 64);
    EXPECT_EQ(am.GetCount(), 64);
    CPeerAddressEntry entry;
    // Entries are placed in record order, so the first 64 stay and the last two find the bucket
    // full.
    EXPECT_TRUE(am.GetEntry(v[63], entry));
    EXPECT_FALSE(am.GetEntry(v[64], entry));
    EXPECT_TRUE(am.CheckConsistency());
}

TEST_F(AddressManagerTest, BrokenRecordsAreRefusedWhole)
{
    CAddressManager source(SeededRandom(19));
    FillSample(source);
    const std::vector<unsigned char> vGood = Record(source);
    // 46 + 50 * 62 = 3146, where the first bucket list begins: all 50 entries, new and tried, come
    // before the lists.
    const size_t nLists = OFFSET_ENTRIES + 50 * ENTRY_SIZE;

    struct Case
    {
        std::function<void(std::vector<unsigned char>&)> fnBreak;
        const char* what;
    };
    // The numbers lie just outside what is accepted: 16385 is 256 buckets * 64 + 1, and a list may
    // hold 64. The case with one address twice copies only bytes 16 to 31 of an entry, the address
    // without its port, because the address alone identifies an entry.
    const Case cases[] = {
        {[](std::vector<unsigned char>& v) { v.resize(v.size() - 1); }, "one byte short"},
        {[](std::vector<unsigned char>& v) { v.resize(OFFSET_ENTRIES + 100); }, "cut inside the entries"},
        {[](std::vector<unsigned char>& v) { v.resize(10); }, "cut inside the key"},
        {[](std::vector<unsigned char>& v) { PutInt32(v, OFFSET_NEW_COUNT, -1); }, "negative new count"},
        {[](std::vector<unsigned char>& v) { PutInt32(v, OFFSET_NEW_COUNT, 16385); }, "too many new entries"},
        {[](std::vector<unsigned char>& v) { PutInt32(v, OFFSET_NEW_COUNT + 4, 4097); }, "too many tried"},
        {[](std::vector<unsigned char>& v) { PutInt32(v, OFFSET_BUCKET_COUNT, -5); }, "negative bucket count"},
        {[&](std::vector<unsigned char>& v) { PutInt32(v, nLists, 65); }, "a list of 65"},
        {[&](std::vector<unsigned char>& v) { PutInt32(v, nLists, -1); }, "a list of -1"},
        {[&](std::vector<unsigned char>& v) {
             // The first non-empty list's first index.
             size_t nPos = nLists;
             // An empty list is four zero bytes, hence the step of 4. Two bytes are enough to
             // tell, as a count is at most 64. The loop ends because the sample has new entries,
             // so some list is filled.
             while (v[nPos] == 0 && v[nPos + 1] == 0)
                 nPos += 4;
             // The 40 new entries have indexes 0 to 39, so 40 is the first one out of range.
             PutInt32(v, nPos + 4, 40);
         },
         "an index past the new entries"},
        {[&](std::vector<unsigned char>& v) {
             size_t nPos = nLists;
             while (v[nPos] == 0 && v[nPos + 1] == 0)
                 nPos += 4;
             PutInt32(v, nPos + 4, -1);
         },
         "a negative index"},
        {[&](std::vector<unsigned char>& v) {
             // Entry 1 gets the address of entry 0.
             std::copy(v.begin() + OFFSET_ENTRIES + 16, v.begin() + OFFSET_ENTRIES + 32,
                       v.begin() + OFFSET_ENTRIES + ENTRY_SIZE + 16);
         },
         "one address twice"},
        {[&](std::vector<unsigned char>& v) {
             // Every list emptied: the new entries stand in no bucket.
             for (size_t n = nLists; n < v.size(); n++)
                 v[n] = 0;
             // Cut to exactly 256 empty lists, the record is well formed from end to end; what
             // remains wrong is that its new entries have no reference.
             v.resize(nLists + 256 * 4);
         },
         "new entries in no bucket"},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> v = vGood;
        c.fnBreak(v);
        CAddressManager am(SeededRandom(20));
        // The manager is filled before the read, so the checks below show that a refused record
        // also clears what was there.
        FillSample(am);
        const std::vector<unsigned char> vOldKey = am.GetBucketKey();
        CDataStream ss(v, SERIAL_DISK, CLIENT_VERSION_NUMBER);
        EXPECT_THROW(am.ReadFromStream(ss, SERIAL_DISK, CLIENT_VERSION_NUMBER), std::ios_base::failure) << c.what;
        EXPECT_EQ(am.GetCount(), 0) << c.what;
        EXPECT_EQ(am.GetBucketKey().size(), 32u) << c.what;
        // After a refusal the manager has a fresh key, neither its former one nor the one in the
        // record, and can be used as an empty manager.
        EXPECT_NE(am.GetBucketKey(), vOldKey) << c.what;
        EXPECT_NE(am.GetBucketKey(), source.GetBucketKey()) << c.what;
        EXPECT_TRUE(am.CheckConsistency()) << c.what;
    }
}
