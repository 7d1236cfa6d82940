/*
 * Tests IndexSet's storage of indexes as merged half-open ranges, its queries, and how shifting
 * moves, keeps and drops indexes.
 */
#include "Platform/Foundation/IndexSet.hpp"

#include <gtest/gtest.h>

using namespace platform;

TEST(IndexSetTest, RangesMergeAndSplit)
{
    IndexSet set { 5, 1, 2, 3 };
    // Ranges are half-open, so 1, 2 and 3 become {1,4} and 5 becomes {5,6}. Inserting 4 joins them
    // into one.
    EXPECT_EQ(set.ranges(), (std::vector<std::pair<int, int>> { { 1, 4 }, { 5, 6 } }));
    set.insert(4);
    EXPECT_EQ(set.ranges().size(), 1u);
    // removeRange(2, 2) takes out 2 and 3, leaving 1, 4 and 5.
    set.removeRange(2, 2);
    EXPECT_EQ(set.indexes(), (std::vector<int> { 1, 4, 5 }));
    EXPECT_EQ(set.count(), 3);
    EXPECT_EQ(set.firstIndex(), 1);
    EXPECT_EQ(set.lastIndex(), 5);
    EXPECT_TRUE(set.contains(4));
    EXPECT_FALSE(set.contains(3));
    EXPECT_EQ(set.indexGreaterThan(1), 4);
    EXPECT_EQ(set.indexLessThan(4), 1);
    // -1 means there is no such index, for empty sets too.
    EXPECT_EQ(set.indexGreaterThan(5), -1);
    // Only 1 and 4 count, since the range stops before 5.
    EXPECT_EQ(set.countInRange(0, 5), 2);
    EXPECT_EQ(IndexSet().firstIndex(), -1);
    // A large range is one entry.
    EXPECT_EQ(IndexSet::range(0, 100000).ranges().size(), 1u);
}

TEST(IndexSetTest, ShiftingMovesAndDrops)
{
    // Indexes below index stay put and the rest move by delta. With 3 and -1, index 2 is dropped,
    // 3 becomes 2, 4 becomes 3 and 6 becomes 5. With 0 and -1, every index moves down and none is
    // lost.
    struct Case {
        int index;
        int delta;
        IndexSet expected;
    } cases[] = {
        { 3, 2, { 1, 2, 5, 6, 8 } }, // rows inserted before 3
        { 3, -1, { 1, 2, 3, 5 } }, // row 2 removed: it leaves, the rest move up
        { 0, -1, { 0, 1, 2, 3, 5 } },
    };
    for (auto& c : cases) {
        IndexSet set { 1, 2, 3, 4, 6 };
        set.shiftIndexes(c.index, c.delta);
        EXPECT_EQ(set, c.expected) << c.index << " " << c.delta;
    }
}
