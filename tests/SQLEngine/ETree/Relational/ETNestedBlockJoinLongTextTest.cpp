// The nested-block join keeps text longer than its declared column size
// whole, in the slave block and in the full outer join's copy of the master
// operand once that copy is swapped out.
#include "PartitionedJoinTestSupport.h"

#include <cstdio>
#include <cstring>

namespace QuarnRelationalTest
{
namespace
{
    const std::vector<quarn_int16> KEY_AND_TEXTS = {SQL_BIGINT, SQL_VARCHAR, SQL_VARCHAR, SQL_VARCHAR, SQL_VARCHAR};

    /// Rows of key (i * in_step) % in_range (every 13th NULL), a first
    /// payload in runs of 37 values past the declared 20 characters and 37
    /// NULLs (so that a NULL lands on bytes of an over-long value once a
    /// swapped block is reused) and three that fit; every fifth row has one
    /// payload replaced by a value at, past or far past that size, several
    /// swap blocks long, empty or NULL.
    std::vector<ByteRow> RowsWithLongTexts(size_t in_rows, quarn_int64 in_step, quarn_int64 in_range, const char* in_tag)
    {
        const std::vector<Bytes> payloads = {std::string(20, 'a'), std::string(21, 'b'),
                                             std::string(20000, 'c') + "end", std::string(),
                                             Bytes(), std::string(3 * 8192 + 5, 'd')};
        std::vector<ByteRow> rows;
        for (size_t i = 0; i < in_rows; ++i)
        {
            ByteRow row{(0 == (i + 1) % 13) ? Bytes() : Bytes(BigIntBytes(static_cast<quarn_int64>(i) * in_step % in_range))};
            for (int c = 1; c <= 4; ++c)
            {
                char text[24];
                std::snprintf(text, sizeof(text), "%s%d-%05u", in_tag, c, static_cast<unsigned>(i));
                row.push_back(std::string(text));
            }
            row[1] = (0 == (i / 37) % 2) ? Bytes(std::string(30 + i % 7, 'e')) : Bytes();
            if (0 == i % 5)
            {
                row[1 + i % 4] = payloads[(i / 5) % payloads.size()];
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    /// Every row of the join of the rows on key 0, a side without a row all
    /// NULL, sorted: plain nested loops.
    std::vector<TextRow> LoopJoin(quarn_uint32 in_kind, const std::vector<ByteRow>& in_left,
                                  const std::vector<ByteRow>& in_right)
    {
        auto joined = [](const ByteRow* in_first, const ByteRow* in_second) {
            TextRow row;
            for (const ByteRow* side : {in_first, in_second})
            {
                for (size_t c = 0; c < KEY_AND_TEXTS.size(); ++c)
                {
                    row.push_back((nullptr == side) ? std::string("NULL") : CellText((*side)[c]));
                }
            }
            return row;
        };
        const bool keepLeft = (ET_JOIN_LEFT_OUTER == in_kind) || (ET_JOIN_FULL_OUTER == in_kind);
        const bool keepRight = (ET_JOIN_RIGHT_OUTER == in_kind) || (ET_JOIN_FULL_OUTER == in_kind);
        std::vector<TextRow> rows;
        std::vector<bool> rightMatched(in_right.size(), false);
        for (const ByteRow& left : in_left)
        {
            bool matched = false;
            for (size_t r = 0; r < in_right.size(); ++r)
            {
                if (left[0] && in_right[r][0] && (*left[0] == *in_right[r][0]))
                {
                    rows.push_back(joined(&left, &in_right[r]));
                    matched = rightMatched[r] = true;
                }
            }
            if (!matched && keepLeft)
            {
                rows.push_back(joined(&left, nullptr));
            }
        }
        for (size_t r = 0; r < in_right.size(); ++r)
        {
            if (!rightMatched[r] && keepRight)
            {
                rows.push_back(joined(nullptr, &in_right[r]));
            }
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }
}

TEST(ETNestedBlockJoinLongTextTest, TextLongerThanItsColumnSurvivesTheSlaveBlockAndTheSwappedMasterCopy)
{
    // 3,000 x 2,700 rows: the full outer join's copy of the master operand
    // is larger than the blocks it keeps in memory and is swapped out.
    const std::vector<ByteRow> leftRows = RowsWithLongTexts(3000, 7, 2500, "l");
    const std::vector<ByteRow> rightRows = RowsWithLongTexts(2700, 11, 3300, "r");
    TypeFactoryGuard typeFactory;
    Support::AutoPtr<Support::SqlTypeMetadata> bigint(TypeFactoryGuard::NewType(SQL_BIGINT));
    Support::AutoPtr<Support::SqlTypeMetadata> varchar(TypeFactoryGuard::NewType(SQL_VARCHAR));
    varchar->SetLengthOrIntervalPrecision(20);
    std::vector<Support::SqlTypeMetadata*> types;
    for (int side = 0; side < 2; ++side)
    {
        types.insert(types.end(), {bigint.Get(), varchar.Get(), varchar.Get(), varchar.Get(), varchar.Get()});
    }
    for (const quarn_uint32 kind : {ET_JOIN_INNER, ET_JOIN_LEFT_OUTER, ET_JOIN_RIGHT_OUTER, ET_JOIN_FULL_OUTER})
    {
        SCOPED_TRACE(kind);
        Support::SharedPtr<PartitionFile> file = NewPartitionFile();
        JoinSide left(KEY_AND_TEXTS, leftRows, file);
        JoinSide right(KEY_AND_TEXTS, rightRows, file);
        EXPECT_EQ(LoopJoin(kind, leftRows, rightRows), NestedBlockRows(kind, left, right, types));
    }
}
}
