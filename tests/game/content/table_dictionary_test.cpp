// The registry's dictionary: ids found exactly, file order kept, records
// never moved while more arrive.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <set>
#include <vector>

#include "game/content/content_records.h"
#include "game/content/table_dictionary.h"

namespace vela {
namespace {

// Checks TableDictionary with small Route records whose chapter is derived from the id, so a
// record can be recognised after it is stored. Records enter either by TryAdd or by filling
// NextSlot and then calling CommitNext, and both refuse an id already present. The tests compare
// lookups with a std::set, and addresses before and after growth.
Route MakeRoute(int id) {
    Route r;
    r.num = id;
    r.chapter = id % 17;
    return r;
}

TEST(TableDictionary, FindsEveryIdAndOnlyThose) {
    TableDictionary<Route> d;
    // A fixed seed, so a failure comes back with the same ids on the next run.
    std::mt19937 rng(7);
    // Zero, -1 and both ends of the int range are ordinary keys; none may double as a marker for
    // an empty place.
    std::set<int> ids = {0, -1, INT_MIN, INT_MAX, 10000100, 20000100};
    while (ids.size() < 5000) ids.insert(static_cast<int>(rng()));
    for (int chapter = 1; chapter <= 16; ++chapter) {
        for (int node = 100; node < 2000; node += 10) ids.insert(chapter * 10000000 + node);   // ids alike in low digits
    }
    std::vector<int> order(ids.begin(), ids.end());
    std::shuffle(order.begin(), order.end(), rng);
    for (int id : order) ASSERT_TRUE(d.TryAdd(MakeRoute(id))) << id;
    ASSERT_EQ(d.Count(), order.size());
    for (int id : order) {
        const Route* r = d.Find(id);
        ASSERT_NE(r, nullptr) << id;
        EXPECT_EQ(r->num, id);
    }
    // Random ids are nearly all absent, so this mainly checks that lookups for unknown ids end and
    // answer no.
    for (int probe = 0; probe < 2000; ++probe) {
        const int id = static_cast<int>(rng());
        EXPECT_EQ(d.ContainsKey(id), ids.contains(id)) << id;
    }
    std::size_t i = 0;
    for (const Route& r : d) EXPECT_EQ(r.num, order[i++]) << "insertion order";
}

TEST(TableDictionary, RecordsStayPutAsMoreArrive) {
    TableDictionary<Route> d;
    ASSERT_TRUE(d.TryAdd(MakeRoute(1)));
    const Route* first = d.Find(1);
    for (int id = 2; id < 3000; ++id) d.TryAdd(MakeRoute(id));   // many chunks and index growths
    EXPECT_EQ(d.Find(1), first);
    EXPECT_EQ(&d[0], first);
    // Ids start at 1, so index 2998 holds the record with id 2999.
    EXPECT_EQ(d[2998].num, 2999);
}

TEST(TableDictionary, RepeatedIdsAddNothing) {
    TableDictionary<Route> d;
    EXPECT_TRUE(d.TryAdd(MakeRoute(5)));
    Route again = MakeRoute(5);
    again.chapter = 99;
    EXPECT_FALSE(d.TryAdd(again));
    EXPECT_EQ(d.Count(), 1u);
    EXPECT_EQ(d.Find(5)->chapter, 5 % 17);

    // The loader's in-place path: a refused slot is handed out again.
    Route& slot = d.NextSlot();
    slot = MakeRoute(5);
    EXPECT_FALSE(d.CommitNext());
    Route& reused = d.NextSlot();
    EXPECT_EQ(&reused, &slot);
    reused = MakeRoute(6);
    EXPECT_TRUE(d.CommitNext());
    EXPECT_EQ(d.Count(), 2u);
    // The record is found in the very slot that was filled, so committing does not move it.
    EXPECT_EQ(d.Find(6), &reused);
}

TEST(TableDictionary, ClearEmptiesRecordsIndexAndBuffers) {
    TableDictionary<Route> d;
    for (int id = 0; id < 600; ++id) d.TryAdd(MakeRoute(id));
    d.KeepBuffer(TableBuffer::Own({1, 2, 3}));
    d.NextSlot();   // an uncommitted slot is released too
    d.Clear();
    EXPECT_EQ(d.Count(), 0u);
    EXPECT_EQ(d.BufferCount(), 0u);
    EXPECT_EQ(d.Find(3), nullptr);
    EXPECT_EQ(d.begin(), d.end());
    EXPECT_TRUE(d.TryAdd(MakeRoute(3)));
    EXPECT_EQ(d.Find(3)->num, 3);
}

}  // namespace
}  // namespace vela
