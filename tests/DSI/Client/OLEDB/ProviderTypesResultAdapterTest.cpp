// The provider-types rowset: rows ordered by OLE DB type with one best match
// per type (by family preference, never an interval), the value conversions,
// the rows each combination of restrictions selects and a row count that
// agrees with them, piecewise retrieval of a cell, and the cursor's rules.
#include <algorithm>
#include <set>
#include <tuple>

#include "DSI/Core/DSIException.h"
#include "DSI/Client/OLEDB/ProviderTypesResultAdapter.h"
#include "Support/Exceptions/SupportException.h"
#include "SchemaAdapterTestSupport.h"

namespace QuarnProviderTypesResultAdapterTest
{
    using namespace QuarnOleDbTest;

    // Zero-based positions in the type-information list of Kind3Shape. They hold for the catalog
    // rows that the tests build as well as for the rowset that the adapter shows.
    constexpr quarn_uint16 TYPE_NAME = 0;
    constexpr quarn_uint16 DATA_TYPE = 1;
    constexpr quarn_uint16 COLUMN_SIZE = 2;
    constexpr quarn_uint16 LITERAL_PREFIX = 3;
    constexpr quarn_uint16 LITERAL_SUFFIX = 4;
    constexpr quarn_uint16 IS_NULLABLE = 6;
    constexpr quarn_uint16 CASE_SENSITIVE = 7;
    constexpr quarn_uint16 SEARCHABLE = 8;
    constexpr quarn_uint16 UNSIGNED_ATTRIBUTE = 9;
    constexpr quarn_uint16 FIXED_PREC_SCALE = 10;
    constexpr quarn_uint16 AUTO_UNIQUE_VALUE = 11;
    constexpr quarn_uint16 BEST_MATCH = 19;

    // This is 21, so valid columns run from 0 to 20. It is set during static initialization, which
    // works because Kind3Shape depends on nothing but constants.
    const size_t COLUMNS = Kind3Shape(DSI_MDT_TYPE_INFO).size();

    /// A type-information row: its name, SQL type and BEST_MATCH value.
    CellRow TypeRow(const char16_t* in_name, quarn_int16 in_sqlType, Cell in_bestMatch = Null())
    {
        return RowOf(COLUMNS,
                     { { TYPE_NAME, Text(in_name) }, { DATA_TYPE, Int(in_sqlType) }, { BEST_MATCH, in_bestMatch } });
    }

    /// What the cursor delivers of a row: OLE DB type, name, best match.
    typedef std::tuple<quarn_int64, std::string, quarn_int64> Delivered;

    class ProviderTypesResultAdapterTest : public SchemaAdapterTest
    {
    protected:
        // Wrapping already reads the whole catalog result, so m_log is filled when this returns.
        // Without restrictions every row is delivered.
        AutoPtr<IResult> Adapt(std::vector<CellRow> in_rows, std::vector<Variant> in_restrictions = {})
        {
            return SchemaResultAdapter::WrapMetadataResult(DSI_MDT_TYPE_INFO, in_restrictions,
                                                           MakeResult(DSI_MDT_TYPE_INFO, std::move(in_rows)));
        }

        // Reads from the cursor's present position and leaves it past the last row. A second call
        // gives an empty list unless SetCursorType restarts the cursor first.
        static std::vector<Delivered> Drain(IResult& in_adapter)
        {
            std::vector<Delivered> rows;
            while (in_adapter.Move(DSI_DIR_NEXT, 0))
            {
                rows.emplace_back(Retrieve(in_adapter, DATA_TYPE), RetrieveText(in_adapter, TYPE_NAME),
                                  Retrieve(in_adapter, BEST_MATCH));
            }
            return rows;
        }
    };

    TEST_F(ProviderTypesResultAdapterTest, EachFamilyPrefersItsVariableLengthTypeWhateverTheOrder)
    {
        struct Family
        {
            std::vector<std::pair<quarn_int16, const char16_t*>> m_types;  // preferred type first
            quarn_int64 m_oleDbType;
        };
        const std::vector<Family> families = {
            { { { 12, u"VARCHAR" }, { 1, u"CHAR" }, { -1, u"LONGVARCHAR" } }, 129 },
            { { { -9, u"WVARCHAR" }, { -8, u"WCHAR" }, { -10, u"WLONGVARCHAR" } }, 130 },
            { { { -3, u"VARBINARY" }, { -2, u"BINARY" }, { -4, u"LONGVARBINARY" } }, 128 },
        };
        for (const Family& family : families)
        {
            // The indices start in ascending order because next_permutation returns false once it
            // wraps round to that order. Starting there makes the loop cover all six orders.
            std::vector<size_t> order = { 0, 1, 2 };
            do
            {
                SCOPED_TRACE(::testing::PrintToString(order));
                std::vector<CellRow> rows;
                for (size_t i = 0; i < order.size(); ++i)
                {
                    // BEST_MATCH true or NULL: both compete.
                    const auto& type = family.m_types[order[i]];
                    // The flag depends on the position, not on the type. When the preferred type
                    // stands in the middle it gets NULL while both rivals say true, and it must
                    // win all the same.
                    rows.push_back(TypeRow(type.second, type.first, (0 == i % 2) ? Int(1) : Null()));
                }
                AutoPtr<IResult> adapter = Adapt(rows);
                const std::vector<Delivered> delivered = Drain(*adapter);
                ASSERT_EQ(3u, delivered.size());
                const std::string preferred = quarn_wstring(family.m_types[0].second).GetAsAnsiString(ENC_UTF8);
                // The winner has to come first among the rows of its OLE DB type, with its best
                // match set to 1.
                EXPECT_EQ(Delivered(family.m_oleDbType, preferred, 1), delivered[0]);
                // The order of the two losers is not fixed by this test, so it collects their
                // names in a set and checks that they are two different types and that neither is
                // the preferred one.
                std::set<std::string> others;
                for (size_t i = 1; i < delivered.size(); ++i)
                {
                    EXPECT_EQ(family.m_oleDbType, std::get<0>(delivered[i]));
                    EXPECT_EQ(0, std::get<2>(delivered[i]));
                    others.insert(std::get<1>(delivered[i]));
                }
                EXPECT_EQ(2u, others.size());
                EXPECT_EQ(0u, others.count(preferred));
            } while (std::next_permutation(order.begin(), order.end()));
        }
    }

    TEST_F(ProviderTypesResultAdapterTest, RowsSortByOleDbTypeBestMatchFirstAndDecliningRowsNeverWin)
    {
        // Eight rows fall into three OLE DB types: 3, 4 and 129. A catalog flag of 0 takes a row
        // out of the contest, which is why char wins type 129 although varchar would be preferred.
        // Intervals lose even with a flag of 1, and float, which comes first with NULL, keeps type
        // 4 against real.
        AutoPtr<IResult> adapter = Adapt({
            TypeRow(u"interval", 106, Int(1)),
            TypeRow(u"varchar-declines", 12, Int(0)),
            TypeRow(u"char", 1, Int(1)),
            TypeRow(u"float", 6),
            TypeRow(u"real", 7, Int(1)),
            TypeRow(u"int-declines", 4, Int(0)),
            TypeRow(u"int", 4),
            TypeRow(u"interval-alone", 101),
        });
        // Inside a type the winner leads and the others follow in the order they were given. "int"
        // therefore moves ahead of "int-declines", while "int-declines" still comes before
        // "interval-alone".
        const std::vector<Delivered> expected = {
            { 3, "int", 1 },
            { 3, "int-declines", 0 },
            { 3, "interval-alone", 0 },
            { 4, "float", 1 },
            { 4, "real", 0 },
            { 129, "char", 1 },
            { 129, "interval", 0 },
            { 129, "varchar-declines", 0 },
        };
        EXPECT_EQ(expected, Drain(*adapter));
    }

    TEST_F(ProviderTypesResultAdapterTest, ValuesTakeTheirOleDbForms)
    {
        // The first five fields are catalog cells and the last five the values expected from the
        // adapter, with -1 for NULL. m_flag is written to three columns that share one conversion:
        // case sensitivity, fixed precision and auto unique value.
        struct Case
        {
            Cell m_sqlType;
            Cell m_unsigned;
            Cell m_nullable;
            Cell m_flag;
            Cell m_searchable;
            quarn_int64 m_oleDbType;
            quarn_int64 m_isNullable;
            quarn_int64 m_flagValue;
            quarn_int64 m_unsignedValue;
            quarn_int64 m_oleDbSearchable;
        };
        // One SQL type per row, each its own OLE DB type, so that the rows
        // come out in this order.
        const std::vector<Case> cases = {
            { Int(4), Int(0), Int(1), Int(0), Int(1), 3, 1, 0, 0, 2 },
            { Int(-6), Int(2), Null(), Null(), Int(3), 17, -1, -1, 0, 4 },
            { Int(5), Int(1), Int(0), Int(1), Int(0), 18, 0, 1, 1, 1 },
            { Int(-5), Null(), Int(2), Int(2), Int(2), 20, -1, 0, -1, 3 },
            { Int(-11), Null(), Int(1), Int(1), Int(-1), 72, 1, 1, -1, -1 },
            { Int(93), Null(), Int(1), Int(1), Int(4), 135, 1, 1, -1, -1 },
        };
        std::vector<CellRow> rows;
        for (const Case& c : cases)
        {
            // The literal prefix is left out on purpose and stays NULL, which the loop below
            // checks. The column size of 255 must pass through unchanged.
            rows.push_back(RowOf(COLUMNS, { { TYPE_NAME, Text(u"type") },
                                            { DATA_TYPE, c.m_sqlType },
                                            { COLUMN_SIZE, Int(255) },
                                            { IS_NULLABLE, c.m_nullable },
                                            { CASE_SENSITIVE, c.m_flag },
                                            { SEARCHABLE, c.m_searchable },
                                            { UNSIGNED_ATTRIBUTE, c.m_unsigned },
                                            { FIXED_PREC_SCALE, c.m_flag },
                                            { AUTO_UNIQUE_VALUE, c.m_flag } }));
        }
        AutoPtr<IResult> adapter = Adapt(rows);
        for (size_t i = 0; i < cases.size(); ++i)
        {
            SCOPED_TRACE(i);
            const Case& c = cases[i];
            ASSERT_TRUE(adapter->Move(DSI_DIR_NEXT, 0));
            EXPECT_EQ(c.m_oleDbType, Retrieve(*adapter, DATA_TYPE));
            EXPECT_EQ(c.m_isNullable, Retrieve(*adapter, IS_NULLABLE));
            EXPECT_EQ(c.m_flagValue, Retrieve(*adapter, CASE_SENSITIVE));
            EXPECT_EQ(c.m_flagValue, Retrieve(*adapter, FIXED_PREC_SCALE));
            EXPECT_EQ(c.m_flagValue, Retrieve(*adapter, AUTO_UNIQUE_VALUE));
            EXPECT_EQ(c.m_unsignedValue, Retrieve(*adapter, UNSIGNED_ATTRIBUTE));
            EXPECT_EQ(c.m_oleDbSearchable, Retrieve(*adapter, SEARCHABLE));
            // Each row is the only one of its OLE DB type, so each is a best match although the
            // catalog left that cell NULL.
            EXPECT_EQ(1, Retrieve(*adapter, BEST_MATCH));
            EXPECT_EQ(255, Retrieve(*adapter, COLUMN_SIZE));
            EXPECT_EQ("type", RetrieveText(*adapter, TYPE_NAME));
            EXPECT_EQ("NULL", RetrieveText(*adapter, LITERAL_PREFIX));
        }
        EXPECT_FALSE(adapter->Move(DSI_DIR_NEXT, 0));

        // The fake names its columns "C" and the position, so a real name such as "DATA_TYPE"
        // shows that the adapter supplied the column itself.
        ExpectColumn(*adapter, DATA_TYPE, "DATA_TYPE", TDW_SQL_USMALLINT, 0);
        ExpectColumn(*adapter, IS_NULLABLE, "IS_NULLABLE", TDW_SQL_BIT, 1);
        ExpectColumn(*adapter, CASE_SENSITIVE, "CASE_SENSITIVE", TDW_SQL_BIT, 0);
        ExpectColumn(*adapter, SEARCHABLE, "SEARCHABLE", TDW_SQL_UINTEGER, 0);
        ExpectColumn(*adapter, UNSIGNED_ATTRIBUTE, "UNSIGNED_ATTRIBUTE", TDW_SQL_BIT, 1);
        ExpectColumn(*adapter, FIXED_PREC_SCALE, "FIXED_PREC_SCALE", TDW_SQL_BIT, 0);
        ExpectColumn(*adapter, AUTO_UNIQUE_VALUE, "AUTO_UNIQUE_VALUE", TDW_SQL_BIT, 0);
        // Columns that are not replaced keep the catalog's types.
        ExpectColumn(*adapter, TYPE_NAME, "C0", TDW_SQL_WVARCHAR, 1);
        // The best match values are worked out by the adapter, yet the column description is still
        // the catalog's, as the name "C19" shows.
        ExpectColumn(*adapter, BEST_MATCH, "C19", TDW_SQL_BIT, 1);
        EXPECT_EQ(21, adapter->GetSelectColumns()->GetColumnCount());
    }

    TEST_F(ProviderTypesResultAdapterTest, RestrictionsSelectRowsAndTheCountIsWhatTheCursorDelivers)
    {
        // Loaded as (3) int-a, int-b, (4) float, (129) longvarchar, char,
        // varchar; the character rows displace each other.
        const std::vector<CellRow> rows = {
            TypeRow(u"int-a", 4), TypeRow(u"longvarchar", -1), TypeRow(u"char", 1, Int(1)),
            TypeRow(u"int-b", 4), TypeRow(u"varchar", 12),      TypeRow(u"float", 6, Int(1)),
        };
        struct Case
        {
            // Restrictions go by position: first the OLE DB type as a 16-bit number, then the best
            // match as the text "1" or "0". A shorter list leaves the rest open.
            std::vector<Variant> m_restrictions;
            std::vector<std::string> m_names;
        };
        // An empty Variant restricts nothing, so it can hold the first place open when only the
        // best match is restricted.
        const Variant none;
        // The expected names follow the loaded order, with varchar moved to the front of type 129
        // as its best match. Type 4 with "0" selects nothing, because float is its only row and is
        // a best match. Type 2 has no rows, and 65535 tries the top of the 16-bit range.
        const std::vector<Case> cases = {
            { {}, { "int-a", "int-b", "float", "varchar", "longvarchar", "char" } },
            { { Variant(quarn_uint16(129)) }, { "varchar", "longvarchar", "char" } },
            { { Variant(quarn_uint16(129)), Variant(u"1") }, { "varchar" } },
            { { Variant(quarn_uint16(129)), Variant(u"0") }, { "longvarchar", "char" } },
            { { none, Variant(u"1") }, { "int-a", "float", "varchar" } },
            // The first row of the rowset is a best match and is skipped too.
            { { none, Variant(u"0") }, { "int-b", "longvarchar", "char" } },
            { { Variant(quarn_uint16(3)), Variant(u"0") }, { "int-b" } },
            { { Variant(quarn_uint16(4)), Variant(u"0") }, {} },
            { { Variant(quarn_uint16(2)) }, {} },
            { { Variant(quarn_uint16(65535)) }, {} },
        };
        for (size_t i = 0; i < cases.size(); ++i)
        {
            SCOPED_TRACE(i);
            AutoPtr<IResult> adapter = Adapt(rows, cases[i].m_restrictions);
            // The second pass shows that SetCursorType puts the cursor back before the first
            // selected row and that the restrictions still apply.
            for (int pass = 0; pass < 2; ++pass)
            {
                std::vector<std::string> names;
                while (adapter->Move(DSI_DIR_NEXT, 0))
                {
                    names.push_back(RetrieveText(*adapter, TYPE_NAME));
                }
                EXPECT_EQ(cases[i].m_names, names);
                // Past the end the cursor stays there.
                EXPECT_FALSE(adapter->Move(DSI_DIR_NEXT, 0));
                EXPECT_FALSE(adapter->Move(DSI_DIR_NEXT, 0));
                // Starts at a number that no case expects, so a call that reported success without
                // setting the count would fail the comparison.
                quarn_uint64 count = 99;
                EXPECT_TRUE(adapter->TryGetRowCount(count));
                EXPECT_EQ(cases[i].m_names.size(), count);
                // Without this the second pass would start past the end and find no rows.
                adapter->SetCursorType(DSI_FORWARD_ONLY);
            }
        }
    }

    TEST_F(ProviderTypesResultAdapterTest, ACellComesInPiecesFromItsOffset)
    {
        AutoPtr<IResult> adapter =
            Adapt({ RowOf(COLUMNS, { { DATA_TYPE, Int(12) }, { LITERAL_PREFIX, Text(u"abcde") } }) });
        ASSERT_TRUE(adapter->Move(DSI_DIR_NEXT, 0));
        AutoPtr<SqlData> piece = MakeOutput(*adapter, LITERAL_PREFIX);
        // Captures the output by reference, so each call reads what the latest RetrieveData left
        // in it.
        const auto text = [&piece]() { return quarn_wstring(piece.Get()).GetAsAnsiString(ENC_UTF8); };

        struct Case
        {
            quarn_signed_native m_offset;
            quarn_unsigned_native m_maxSize;
            bool m_more;
            std::string m_text;
        };
        // Offsets and sizes are bytes, two for each character, so the cell is 10 bytes long.
        // Offset 4 with size 4 skips "ab", gives "cd" and reports more because "e" is left. A size
        // of exactly 10 leaves nothing over. Offsets 10 and 12 give empty text without more, while
        // size 0 at the start gives empty text with more.
        const std::vector<Case> cases = {
            { 4, 4, true, "cd" },        { 8, 4, false, "e" },          { 10, 4, false, "" },
            { 12, 4, false, "" },        { 0, RETRIEVE_WHOLE, false, "abcde" },
            { 4, RETRIEVE_WHOLE, false, "cde" },                         { 0, 0, true, "" },
            { 0, 10, false, "abcde" },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.m_offset);
            SCOPED_TRACE(c.m_maxSize);
            EXPECT_EQ(c.m_more, adapter->RetrieveData(LITERAL_PREFIX, piece.Get(), c.m_offset, c.m_maxSize));
            // An empty piece at or past the end is still a value. If it were marked NULL, a client
            // could not tell the end of the text from a missing value.
            EXPECT_FALSE(piece->IsNull());
            EXPECT_EQ(c.m_text.size() * 2, piece->GetLength());
            EXPECT_EQ(c.m_text, text());
        }

        // The suffix was never set in the row. Its column has the same wide text type as the
        // prefix, so the same output can be used again.
        EXPECT_FALSE(adapter->RetrieveData(LITERAL_SUFFIX, piece.Get(), quarn_signed_native(0), 4));
        EXPECT_TRUE(piece->IsNull());
        // The last column is 20, so 21 is the first position that must be refused.
        EXPECT_THROW(adapter->RetrieveData(21, piece.Get(), quarn_signed_native(0), 4), BadColumnException);
    }

    TEST_F(ProviderTypesResultAdapterTest, TheWholeResultIsReadOnceAndTheCursorIsTheAdaptersOwn)
    {
        AutoPtr<IResult> adapter = Adapt({ TypeRow(u"int", 4), TypeRow(u"varchar", 12) });

        // Loaded with every column needed, forward-only, and closed after the last row.
        EXPECT_EQ(COLUMNS, m_log.m_dataNeeded.size());
        for (size_t i = 0; i < m_log.m_dataNeeded.size(); ++i)
        {
            EXPECT_EQ(std::make_pair(static_cast<quarn_uint16>(i), true), m_log.m_dataNeeded[i]);
        }
        EXPECT_EQ((std::vector<quarn_int32>{ DSI_FORWARD_ONLY }), m_log.m_cursorTypes);
        // Two moves find the two rows and the third finds the end, after which the wrapped cursor
        // is closed.
        EXPECT_EQ(3, m_log.m_moves);
        EXPECT_EQ(1, m_log.m_closes);
        // The wrapped result is closed but not destroyed, since its column list is still in use.
        // It goes when the adapter goes, as the end of this test checks.
        EXPECT_FALSE(m_log.m_destroyed);
        const size_t retrievals = m_log.m_retrieved.size();
        // Two rows of 21 columns make 42 calls, so each cell was fetched once and in one piece.
        EXPECT_EQ(2 * COLUMNS, retrievals);

        // The adapter keeps marks of its own that start as false, although it told the wrapped
        // result that every column is needed. SetDataNeeded returns the value just set.
        EXPECT_FALSE(adapter->GetDataNeeded(TYPE_NAME));
        EXPECT_TRUE(adapter->SetDataNeeded(TYPE_NAME, true));
        EXPECT_TRUE(adapter->GetDataNeeded(TYPE_NAME));
        EXPECT_FALSE(adapter->SetDataNeeded(TYPE_NAME, false));
        EXPECT_FALSE(adapter->GetDataNeeded(TYPE_NAME));
        // A column far out of range answers false here, whereas RetrieveData throws for a bad
        // column.
        EXPECT_FALSE(adapter->GetDataNeeded(500));
        adapter->SetFetchRowsetSize(20);
        EXPECT_EQ(RESULT_SET, adapter->GetResultType());
        EXPECT_TRUE(adapter->HasRowCount());
        // The rows are delivered one at a time through Move, and a bulk fetch is refused with an
        // exception instead of returning zero rows.
        EXPECT_THROW(adapter->BulkFetch(1, nullptr), InvalidOperationException);

        ASSERT_TRUE(adapter->Move(DSI_DIR_NEXT, 0));
        EXPECT_EQ("int", RetrieveText(*adapter, TYPE_NAME));
        // A closed cursor delivers nothing, although "varchar" had not been reached. Setting the
        // cursor type opens it again at the first row, not at the place where it stopped.
        adapter->CloseCursor();
        EXPECT_FALSE(adapter->Move(DSI_DIR_NEXT, 0));
        adapter->SetCursorType(DSI_FORWARD_ONLY);
        ASSERT_TRUE(adapter->Move(DSI_DIR_NEXT, 0));
        EXPECT_EQ("int", RetrieveText(*adapter, TYPE_NAME));

        // Nothing of this reached the wrapped result.
        EXPECT_EQ(COLUMNS, m_log.m_dataNeeded.size());
        // The count is still the one from loading, although SetCursorType was called on the
        // adapter since then.
        EXPECT_EQ(1u, m_log.m_cursorTypes.size());
        EXPECT_EQ(0, m_log.m_rowsetSizes);
        EXPECT_EQ(retrievals, m_log.m_retrieved.size());
        EXPECT_EQ(1, m_log.m_closes);

        // The log belongs to the fixture and not to the result, so it can still be read once the
        // adapter and the result it owns are gone.
        adapter.Reset();
        EXPECT_TRUE(m_log.m_destroyed);
    }

    TEST_F(ProviderTypesResultAdapterTest, CellMarksOtherDirectionsAndCursorsAreInternalFaults)
    {
        AutoPtr<IResult> adapter = Adapt({ TypeRow(u"int", 4) });
        AutoPtr<SqlData> output = MakeOutput(*adapter, TYPE_NAME);
        // No Move was made, so there is no current row to read. EXPECT_DEATH runs its statement in
        // a child process, which leaves this adapter as it was for the checks below. The expected
        // text is a regular expression, hence the escaped brackets.
        EXPECT_DEATH(adapter->RetrieveData(TYPE_NAME, output.Get(), quarn_signed_native(0), 4),
                     "Assertion Failed: m_isStarted && \\(m_current != m_rangeEnd\\)");
        EXPECT_DEATH(adapter->MarkCell(nullptr), "Assertion Failed: false");
        // Only forward steps are supported; direction 1 stands for any other.
        EXPECT_DEATH(adapter->Move(1, 0), "Assertion Failed: DSI_DIR_NEXT == in_direction");
        EXPECT_DEATH(adapter->SetCursorType(1), "Assertion Failed: in_cursorType == DSI_FORWARD_ONLY");
    }
}
