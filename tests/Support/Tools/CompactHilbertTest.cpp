// Compact Hilbert iterator: the curve, limits closing dimensions, gap-free
// numbering of the open dimension and the end of the iteration.
#include "chilbert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace Quarn;

namespace
{
    struct HilbertDeleter
    {
        // unique_ptr skips its deleter for a null pointer, so a failed chilbert_create needs no
        // check here.
        void operator()(chilbert* in_it) const { chilbert_destroy(in_it); }
    };
    using HilbertPtr = std::unique_ptr<chilbert, HilbertDeleter>;

    // Takes one step of a two-dimensional iterator; the array has room for two indices only. The
    // result code is handed out just when the caller asks for it.
    std::pair<uint32_t, uint32_t> Next(chilbert* in_it, int32_t* out_result = nullptr)
    {
        // Filled with the highest value so that a call that writes no cell is not mistaken for (0,
        // 0).
        uint32_t p[2] = {0xFFFFFFFF, 0xFFFFFFFF};
        const int32_t r = chilbert_next(in_it, p);
        if (out_result)
        {
            *out_result = r;
        }
        return {p[0], p[1]};
    }
}

TEST(CompactHilbert, FirstCellsFollowTheCurve)
{
    HilbertPtr it(chilbert_create(2));
    ASSERT_TRUE(it);
    // Neighbouring entries differ by one step in one dimension. The first 4 cells fill the 2 x 2
    // square and all 16 fill the 4 x 4 square.
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {0, 0}, {0, 1}, {1, 1}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {2, 1},
        {2, 2}, {3, 2}, {3, 3}, {2, 3}, {1, 3}, {1, 2}, {0, 2}, {0, 3}};
    for (const auto& cell : expected)
    {
        EXPECT_EQ(cell, Next(it.get()));
    }
    // The 16 x 16 curve goes on upwards from (0, 3).
    EXPECT_EQ(std::make_pair(0u, 4u), Next(it.get()));
    EXPECT_EQ(16u + 1u, chilbert_done(it.get()));

    // Starts the curve again from its first cell without creating a new iterator.
    chilbert_reset(it.get());
    EXPECT_EQ(std::make_pair(0u, 0u), Next(it.get()));
    EXPECT_EQ(std::make_pair(0u, 1u), Next(it.get()));
}

TEST(CompactHilbert, LimitedFirstDimensionKeepsSecondWithoutGaps)
{
    HilbertPtr it(chilbert_create(2));
    // The limit is the highest index still allowed, not a count: 2 leaves the indices 0, 1 and 2.
    ASSERT_EQ(0, chilbert_limit(it.get(), 0, 2));
    std::set<std::pair<uint32_t, uint32_t>> seen;
    uint32_t highest = 0;
    for (int n = 0; n < 300; ++n)
    {
        int32_t r = 0;
        const auto cell = Next(it.get(), &r);
        ASSERT_GE(r, 0);
        EXPECT_LE(cell.first, 2u);
        // The second index may pass the highest one seen by at most 1, so this check has to run
        // before highest is updated.
        EXPECT_LE(cell.second, highest + 1) << "gap after " << highest << " at cell " << n;
        highest = std::max(highest, cell.second);
        EXPECT_TRUE(seen.insert(cell).second) << cell.first << "," << cell.second << " twice";
    }
    // Closing the second dimension ends the walk over exactly the cells left.
    ASSERT_EQ(0, chilbert_limit(it.get(), 1, static_cast<int32_t>(highest)));
    int32_t r = 0;
    // Gives the cells that were still open below the new limit. The result is tested before the
    // cell is used, since the end of the walk brings no new cell.
    while (true)
    {
        const auto cell = Next(it.get(), &r);
        if (r < 0)
        {
            break;
        }
        EXPECT_LE(cell.first, 2u);
        EXPECT_LE(cell.second, highest);
        EXPECT_TRUE(seen.insert(cell).second) << cell.first << "," << cell.second << " twice";
    }
    EXPECT_EQ(-1, r);
    // Three first indices for each second index from 0 to highest; a highest of 127, for example,
    // would give 3 * 128 = 384 cells over both loops.
    EXPECT_EQ(3u * (highest + 1), seen.size());
}

TEST(CompactHilbert, LimitTakesBackCellPastIt)
{
    HilbertPtr it(chilbert_create(2));
    for (int n = 0; n < 5; ++n)
    {
        Next(it.get());  // ends on (2, 0)
    }
    ASSERT_EQ(5u, chilbert_done(it.get()));
    // The cell given last, (2, 0), lies beyond the new limit of 1. It is taken back, so the count
    // falls from 5 to 4 and the next valid cell makes it 5 again.
    ASSERT_EQ(0, chilbert_limit(it.get(), 0, 1));
    EXPECT_EQ(4u, chilbert_done(it.get()));
    const auto cell = Next(it.get());
    EXPECT_NE(std::make_pair(2u, 0u), cell);
    EXPECT_LE(cell.first, 1u);
    EXPECT_EQ(5u, chilbert_done(it.get()));
    // The dimension is already closed at 1, and the attempt to set 7 is refused.
    EXPECT_EQ(-1, chilbert_limit(it.get(), 0, 7));
}

TEST(CompactHilbert, BothLimitedGivesEveryCellOnce)
{
    HilbertPtr it(chilbert_create(2));
    ASSERT_EQ(0, chilbert_limit(it.get(), 0, 2));
    ASSERT_EQ(0, chilbert_limit(it.get(), 1, 1));
    std::set<std::pair<uint32_t, uint32_t>> seen;
    int32_t r = 0;
    for (int n = 0; n < 6; ++n)
    {
        seen.insert(Next(it.get(), &r));
        EXPECT_GE(r, 0);
    }
    EXPECT_EQ(6u, seen.size());
    // Pairs are ordered by the first index and then the second, so the last one is the corner
    // where both limits meet.
    EXPECT_EQ(std::make_pair(2u, 1u), *seen.rbegin());
    Next(it.get(), &r);
    EXPECT_EQ(-1, r);
    // The end is lasting: asking again gives -1 once more.
    Next(it.get(), &r);
    EXPECT_EQ(-1, r);
}

TEST(CompactHilbert, EmptyDimensionEndsAtOnce)
{
    // The first block of one input is already missing: nothing to pair.
    HilbertPtr it(chilbert_create(2));
    // With -1 as the highest index no index is left, so even the first step reports the end.
    ASSERT_EQ(0, chilbert_limit(it.get(), 0, -1));
    int32_t r = 0;
    Next(it.get(), &r);
    EXPECT_EQ(-1, r);
}

TEST(CompactHilbert, CreateAcceptsTwoToFourDimensions)
{
    EXPECT_EQ(nullptr, chilbert_create(1));
    EXPECT_EQ(nullptr, chilbert_create(5));
    HilbertPtr three(chilbert_create(3));
    HilbertPtr four(chilbert_create(4));
    ASSERT_TRUE(three && four);
    std::string line;
    // A lambda without captures can serve as a plain callback, so the string to fill travels
    // through the context pointer.
    chilbert_dump(
        four.get(), [](void* ctx, const char* text) { *static_cast<std::string*>(ctx) = text; }, &line);
    // In a fresh iterator the limits all show 4294967295, the largest 32-bit value, as no
    // dimension has been limited yet.
    EXPECT_EQ("CHILBERT{ ndims=4 nbits=0 open=4:6 i2c=0 stop=0 done=0 flip=4 "
              "limit=[4294967295 4294967295 4294967295 4294967295] point=[0 0 0 0] }",
              line);
    // Three dimensions, all open: the first eight cells fill the unit cube.
    std::set<std::vector<uint32_t>> cube;
    for (int n = 0; n < 8; ++n)
    {
        // One index is written for each dimension, so the array must hold three; the helper Next
        // would be too small.
        std::vector<uint32_t> p(3);
        ASSERT_EQ(0, chilbert_next(three.get(), p.data()));
        cube.insert(p);
    }
    EXPECT_EQ(8u, cube.size());
}
