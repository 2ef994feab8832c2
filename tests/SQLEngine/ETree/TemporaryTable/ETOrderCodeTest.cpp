// The order codes that sorts compare in place of numeric key cells: for
// every numeric key type, two codes order and are equal exactly as the
// key's cell comparator says (NaN, -0.0, the ends of each range); the other
// types have none; and the merge sort, which orders rows on the codes and
// reads the cells only on a tie, puts the rows where the comparators would,
// under every NULL collation and in both directions.
#include "ETSwapTestSupport.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "SQLEngine/ETree/TemporaryTable/ETKeySet.h"
#include "SQLEngine/ETree/TemporaryTable/ETMSSwapAssistant.h"
#include "SQLEngine/ETree/TemporaryTable/ETMergeSort.h"
#include "SQLEngine/ETree/TemporaryTable/ETRowComparator.h"

namespace QuarnETOrderCodeTest
{
namespace
{
    using namespace QuarnETSwapTest;

    /// The cells of one value of each kind, as a row stores them.
    struct Cell
    {
        // Eight bytes hold the widest key type, and the alignment suits a DOUBLE or BIGINT. The
        // zero fill gives the bytes behind a narrower value a defined content.
        alignas(8) quarn_uint8 m_bytes[8] = {};
    };

    // Copies the value's bytes as they lie in memory. T may be at most eight bytes wide, or the
    // copy would run past the cell.
    template <typename T>
    Cell CellOf(T in_value)
    {
        Cell cell;
        std::memcpy(cell.m_bytes, &in_value, sizeof(T));
        return cell;
    }

    template <typename T>
    std::vector<Cell> IntegerEdges()
    {
        using L = std::numeric_limits<T>;
        // The casts are needed because arithmetic on types narrower than int yields an int. For
        // unsigned types the minimum is 0, so 0 and 1 appear twice, which only adds pairs that
        // must compare equal.
        std::vector<T> values{L::min(), static_cast<T>(L::min() + 1), 0, 1, static_cast<T>(L::max() - 1), L::max()};
        if constexpr (std::is_signed_v<T>)
        {
            // All bits of -1 are set, so a code that kept the raw bits would place it above the
            // maximum instead of just below 0.
            values.push_back(-1);
        }
        std::vector<Cell> cells;
        for (const T value : values)
        {
            cells.push_back(CellOf(value));
        }
        return cells;
    }

    template <typename T>
    std::vector<Cell> FloatEdges()
    {
        using L = std::numeric_limits<T>;
        std::vector<Cell> cells;
        // min() is the smallest positive normal value, not the lowest one, which is why lowest()
        // is listed too. The two zeros differ in their sign bit but are equal as numbers, and the
        // NaNs come with both signs, so a code taken from the raw bits would tell them apart.
        for (const T value : {-L::infinity(), L::lowest(), static_cast<T>(-1.5), -L::denorm_min(), static_cast<T>(-0.0),
                              static_cast<T>(0.0), L::denorm_min(), L::min(), static_cast<T>(1.5), L::max(),
                              L::infinity(), L::quiet_NaN(), -L::quiet_NaN()})
        {
            cells.push_back(CellOf(value));
        }
        return cells;
    }

    // A comparator promises only the sign of its result, so it is reduced to -1, 0 or 1 before it
    // is compared with the order of the codes.
    int Sign(quarn_int32 in_order) { return (in_order < 0) ? -1 : ((in_order > 0) ? 1 : 0); }

    TEST(ETOrderCodeTest, EveryNumericKeyTypeHasCodesThatOrderAsItsComparator)
    {
        const struct
        {
            const char* m_name;
            quarn_int16 m_sqlType;
            bool m_isUnsigned;
            std::vector<Cell> m_cells;
        } cases[] = {
            {"TINYINT", SQL_TINYINT, false, IntegerEdges<quarn_int8>()},
            {"TINYINT UNSIGNED", SQL_TINYINT, true, IntegerEdges<quarn_uint8>()},
            {"SMALLINT", SQL_SMALLINT, false, IntegerEdges<quarn_int16>()},
            {"SMALLINT UNSIGNED", SQL_SMALLINT, true, IntegerEdges<quarn_uint16>()},
            {"INTEGER", SQL_INTEGER, false, IntegerEdges<quarn_int32>()},
            {"INTEGER UNSIGNED", SQL_INTEGER, true, IntegerEdges<quarn_uint32>()},
            {"BIGINT", SQL_BIGINT, false, IntegerEdges<quarn_int64>()},
            {"BIGINT UNSIGNED", SQL_BIGINT, true, IntegerEdges<quarn_uint64>()},
            {"BIT", SQL_BIT, false, {CellOf<quarn_uint8>(0), CellOf<quarn_uint8>(1)}},
            {"REAL", SQL_REAL, false, FloatEdges<float>()},
            {"DOUBLE", SQL_DOUBLE, false, FloatEdges<double>()},
            {"FLOAT", SQL_FLOAT, false, FloatEdges<double>()},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.m_name);
            Support::AutoPtr<Support::SqlTypeMetadata> type(TypeFactory().CreateNewSqlTypeMetadata(c.m_sqlType));
            // The sign has to be set before the comparator is created from the metadata: the same
            // bytes order differently as signed and as unsigned.
            type->SetUnsigned(c.m_isUnsigned);
            Support::AutoPtr<ETCellComparator> comparator = CreateKeyCellComparator(type.Get(), nullptr);
            const ETOrderCodeForm form = comparator->GetOrderCodeForm();
            // With no code there is nothing to compare, and the failed assertion ends the whole
            // test, not just this case.
            ASSERT_NE(ETOrderCodeKind::NONE, form.m_kind);
            // Every ordered pair is tried, each cell with itself included. The 13 floating-point
            // cells give 169 pairs, so both directions and equality are covered.
            for (const Cell& left : c.m_cells)
            {
                for (const Cell& right : c.m_cells)
                {
                    const quarn_uint64 leftCode = MakeOrderCode(form, left.m_bytes);
                    const quarn_uint64 rightCode = MakeOrderCode(form, right.m_bytes);
                    // Codes are compared as unsigned numbers whatever the key type. For INTEGER
                    // cells -1 and 1, the code of -1 must be the smaller one.
                    const int codeOrder = (leftCode < rightCode) ? -1 : ((leftCode > rightCode) ? 1 : 0);
                    // Eight is the size of the whole cell, also for a one-byte TINYINT. A failure
                    // names the two cells by their index in the case's list.
                    EXPECT_EQ(Sign(comparator->Compare(left.m_bytes, 8, right.m_bytes, 8)), codeOrder)
                        << "cells " << (&left - c.m_cells.data()) << " and " << (&right - c.m_cells.data());
                }
            }
        }
    }

    TEST(ETOrderCodeTest, OtherKeyTypesAndTheDataEnginesOwnComparatorsHaveNone)
    {
        for (const quarn_int16 sqlType : {static_cast<quarn_int16>(SQL_VARCHAR), static_cast<quarn_int16>(SQL_WCHAR),
                                          static_cast<quarn_int16>(SQL_VARBINARY), static_cast<quarn_int16>(SQL_DECIMAL),
                                          static_cast<quarn_int16>(SQL_TYPE_DATE),
                                          static_cast<quarn_int16>(SQL_TYPE_TIMESTAMP), static_cast<quarn_int16>(SQL_GUID)})
        {
            SCOPED_TRACE(sqlType);
            Support::AutoPtr<Support::SqlTypeMetadata> type(TypeFactory().CreateNewSqlTypeMetadata(sqlType));
            EXPECT_EQ(ETOrderCodeKind::NONE, CreateKeyCellComparator(type.Get(), nullptr)->GetOrderCodeForm().m_kind);
        }
        // A comparator of the data engine's own may order integers its own way.
        class Reversed : public ETCellComparator
        {
        public:
            // Orders integers backwards: 1 against 2 gives 1, so 2 sorts first. A code made from
            // the integer's value would sort these rows the wrong way round.
            quarn_int32 Compare(const void* in_left, quarn_uint32, const void* in_right, quarn_uint32) override
            {
                quarn_int32 left = 0;
                quarn_int32 right = 0;
                ReadCells(in_left, in_right, left, right);
                return (left < right) ? 1 : ((right < left) ? -1 : 0);
            }
        } reversed;
        // Reversed does not override GetOrderCodeForm(), so the base class answers for it, and a
        // row comparator over this key set has no row code.
        ETKeySet keys(&reversed, 0);
        EXPECT_FALSE(ETRowComparator(&keys).HasRowCode());
    }

    /// A row of (DOUBLE or BIGINT key, BIGINT id); nullopt is NULL.
    struct CodedRow
    {
        // Holds the key for both column types; for a BIGINT column AsBigInt turns it into the
        // integer that is stored.
        std::optional<double> m_key;
        // The row's index when it was written. It is unique, so it settles ties between equal keys
        // and identifies the row after the sort.
        quarn_int64 m_id = 0;
    };

    /// The rows of a sort of (key, id): duplicates, NULLs, NaNs, both zeros,
    /// infinities, and for BIGINT the ends of its range.
    std::vector<CodedRow> MakeRows(bool in_isDouble, quarn_uint64 in_count)
    {
        const double specials[] = {std::numeric_limits<double>::quiet_NaN(), -0.0, 0.0,
                                   std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
        std::vector<CodedRow> rows;
        for (quarn_uint64 i = 0; i < in_count; ++i)
        {
            // Scrambles the index into a number that is the same in every run, so a failure can be
            // repeated. Unsigned overflow wraps and is well defined. Starting from i + 1 keeps row
            // 0 from giving plain 0.
            quarn_uint64 x = (i + 1) * 0x9E3779B97F4A7C15ULL;
            x ^= x >> 29;
            CodedRow row;
            row.m_id = static_cast<quarn_int64>(i);
            // About one row in nine stays NULL.
            if (0 != (x % 9))
            {
                // The remainder is made signed before 100 is subtracted, or small ones would wrap
                // to huge values. 0 gives -25.0 and 199 gives 24.75, so there are 200 different
                // keys in steps of a quarter, and thousands of rows bring many duplicates.
                row.m_key = static_cast<double>(static_cast<quarn_int64>((x >> 8) % 200) - 100) / 4.0;
                if (0 == (x % 11))
                {
                    // NaN and the infinities have no integer value, so a BIGINT key gets -1e300 or
                    // 1e300 instead, which AsBigInt maps to the ends of the range.
                    row.m_key = in_isDouble ? specials[(x >> 20) % 5] : ((0 == ((x >> 20) % 2)) ? -1e300 : 1e300);
                }
            }
            rows.push_back(row);
        }
        return rows;
    }

    quarn_int64 AsBigInt(double in_key)
    {
        // The markers are caught before the cast below, because converting a double outside the
        // integer's range is undefined behaviour.
        if (in_key < -1e299)
        {
            return std::numeric_limits<quarn_int64>::min();
        }
        if (in_key > 1e299)
        {
            return std::numeric_limits<quarn_int64>::max();
        }
        // Undoes the division by 4 in MakeRows: 24.75 becomes 99 again. Quarters are exact in a
        // double, so nothing is rounded and different keys stay different.
        return static_cast<quarn_int64>(in_key * 4.0);
    }

    /// Whether a orders before b as SQL orders them: NULLs where the
    /// collation puts them, NaN above every number, -0.0 equal to 0.0, then
    /// the id.
    bool ReferenceLess(const CodedRow& a, const CodedRow& b, bool in_isDouble, bool in_ascending, bool in_nullsFirst)
    {
        // Exactly one of the two is NULL. The collation alone decides here, before the sort
        // direction is looked at. If a has the value, it comes first only when NULLs do not.
        if (a.m_key.has_value() != b.m_key.has_value())
        {
            return a.m_key.has_value() ? !in_nullsFirst : in_nullsFirst;
        }
        if (a.m_key.has_value())
        {
            int order = 0;
            if (in_isDouble)
            {
                const double x = *a.m_key;
                const double y = *b.m_key;
                // NaN has to be handled first, since every < with a NaN is false and it would pass
                // as equal to any number. -0.0 and 0.0 need no special case: neither is less than
                // the other, so the order is 0.
                order = std::isnan(x) ? (std::isnan(y) ? 0 : 1) : (std::isnan(y) ? -1 : ((x < y) ? -1 : ((y < x) ? 1 : 0)));
            }
            else
            {
                const quarn_int64 x = AsBigInt(*a.m_key);
                const quarn_int64 y = AsBigInt(*b.m_key);
                order = (x < y) ? -1 : ((y < x) ? 1 : 0);
            }
            if (0 != order)
            {
                // The direction applies to the key only; the id below is ascending in both.
                return in_ascending ? (order < 0) : (order > 0);
            }
        }
        // Reached for equal keys and for two NULLs. As ids are unique, no two rows tie, and the
        // expected order is a single sequence.
        return a.m_id < b.m_id;
    }

    class ETOrderCodeSortTest : public ::testing::Test
    {
    protected:
        // Runs after the test body, when the swap managers, which are local to it, are already
        // destroyed.
        void TearDown() override { m_manager.CleanupMemoryRecords(&m_context); }

        TestContext m_context;
        DSI::MemoryManager m_manager{Budget(256 * MIB)};
    };

    TEST_F(ETOrderCodeSortTest, MergedOnCodesRowsComeOutInTheOrderOfTheComparatorsUnderEveryNullCollation)
    {
        constexpr quarn_uint64 ROWS = 3000;
        for (const bool isDouble : {true, false})
        {
            DSI::DSIResultSetColumns columns(true);
            AddColumns(columns, {{isDouble ? static_cast<quarn_int16>(SQL_DOUBLE) : static_cast<quarn_int16>(SQL_BIGINT)},
                                 {SQL_BIGINT}});
            const std::vector<CodedRow> rows = MakeRows(isDouble, ROWS);
            for (const quarn_uint32 nullCollation : {0u, 1u, 2u, 4u})
            {
                for (const bool ascending : {true, false})
                {
                    // Spilled to plain and compressed blocks, and all in memory.
                    for (const int mode : {0, 1, 2})
                    {
                        SCOPED_TRACE(std::string(isDouble ? "DOUBLE" : "BIGINT") + ", null collation " +
                                     std::to_string(nullCollation) + (ascending ? ", ASC" : ", DESC") + ", mode " +
                                     std::to_string(mode));
                        // The second key mirrors the id tie-break in ReferenceLess. It also makes
                        // mistakes on equal codes visible: among rows with the same key, only one
                        // order is right.
                        std::vector<ETColumnKeyInfo> infos{
                            ETColumnKeyInfo(0, columns.GetColumn(0)->GetMetadata(), {}, ascending),
                            ETColumnKeyInfo(1, columns.GetColumn(1)->GetMetadata(), {}, true)};
                        ETKeySet keys(infos, nullptr, nullCollation);
                        ETRowComparator comparator(&keys);
                        // Without a row code the sort would order on the cells alone, and the test
                        // would pass without having used any code.
                        ASSERT_TRUE(comparator.HasRowCode());
                        // Modes 0 and 1 keep at most 3 blocks in memory, and mode 1 compresses the
                        // others. Mode 2 passes 0, which means no limit.
                        Support::AutoPtr<DSI::SwapManager> manager(new DSI::SwapManager(
                            &m_context, 1024, &columns, nullptr, 256, 3,
                            Support::AutoPtr<DSI::ISwapAssistant>(new ETMSSwapAssistant((2 == mode) ? 0 : 3, &m_manager)),
                            1 == mode, &m_manager));
                        for (const CodedRow& row : rows)
                        {
                            DSI::RowBlock* block = manager->AppendRow();
                            const quarn_int64 bigint = row.m_key ? AsBigInt(*row.m_key) : 0;
                            // A null pointer stores a NULL cell. Otherwise the key is read from
                            // the row or from the local integer, and both outlive the WriteData
                            // call.
                            const void* key = !row.m_key ? nullptr : (isDouble ? static_cast<const void*>(&*row.m_key)
                                                                                : static_cast<const void*>(&bigint));
                            block->WriteData(0, key, 8);
                            block->WriteData(1, &row.m_id, 8);
                        }
                        // More than eight blocks at a fan-in of 4 need at least two merge passes:
                        // 9 runs become 3, then 1.
                        ASSERT_LT(8u, manager->GetBlockCount());
                        ETMergeSort sort(4, comparator);
                        sort.Sort(manager, &m_context.m_canceled);
                        // The run counts begin with the sorted blocks and gain one entry per pass,
                        // so 9, 3, 1 has three. This proves that merged runs were merged again.
                        ASSERT_LT(2u, sort.GetRunCounts().size());

                        // The place of the NULLs depends on the collation and the direction
                        // together, so it is worked out anew for each combination.
                        const bool nullsFirst = ETKeySet::NullsFirst(nullCollation, ascending);
                        std::vector<CodedRow> expected = rows;
                        std::sort(expected.begin(), expected.end(), [&](const CodedRow& a, const CodedRow& b) {
                            return ReferenceLess(a, b, isDouble, ascending, nullsFirst);
                        });
                        DSI::RowBlock* block = nullptr;
                        ASSERT_EQ(ROWS, manager->GetRowCount());
                        // Misplaced rows are counted and checked once at the end, so a wrong order
                        // gives one failure per combination instead of up to 3000.
                        quarn_uint64 wrong = 0;
                        for (quarn_uint64 row = 0; row < ROWS; ++row)
                        {
                            // The same block pointer is handed in for each row, and MoveToRow
                            // switches it when the row lies in another block.
                            manager->MoveToRow(block, row, true);
                            quarn_uint32 length = 0;
                            const quarn_uint8* id = block->GetCellBuffer(1, row, length);
                            ASSERT_NE(nullptr, id);
                            quarn_int64 value = 0;
                            // The id is copied out at once, because the cell buffer belongs to the
                            // current block.
                            std::memcpy(&value, id, sizeof(value));
                            // Comparing ids is enough, since each id stands for one written row.
                            // It also finds swapped rows whose keys are equal, which a check of
                            // the keys would miss.
                            if (value != expected[row].m_id)
                            {
                                ++wrong;
                            }
                        }
                        // Ends the use of the last block, which block still points to after the
                        // loop.
                        manager->FinishRetrieving(block);
                        EXPECT_EQ(0u, wrong);
                    }
                }
            }
        }
    }
}
}
