// The forward-only cursor over an in-memory result: rowsets into column-wise
// and row-wise bindings with row status arrays and rows-fetched counts, the
// row limit, errors and truncations of single cells, NULL values with and
// without indicators, rebinding, and SQLGetData in parts with its checks;
// warnings the result posts while it makes a value belong to the statement
// and do not make SQLGetData or SQLFetch report a truncated delivery.
#include <cstring>
#include <string>
#include <vector>

#include "Cursor/TestRowBindings.h"
#include "DataProcessing/StrategyFixture.h"
#include "ODBC/Cursor/ForwardOnlyCursor.h"
#include "ODBC/CInterface/CInterfaceStatement.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"

using namespace QuarnOdbcTest;
using namespace Quarn::ODBC;

namespace ForwardOnlyCursorTestDetail
{
    namespace CS = Quarn::ODBC::CInterfaceStatement;

    /// Rows (id INTEGER, name VARCHAR) numbered from 1; the name of every
    /// fourth row is NULL.
    std::vector<std::vector<Cell>> NumberedRows(int in_count)
    {
        std::vector<std::vector<Cell>> rows;
        for (int i = 1; i <= in_count; ++i)
        {
            const SQLINTEGER id = i;
            rows.push_back({Bytes(id), (0 == i % 4) ? Cell() : Cell("name" + std::to_string(i))});
        }
        return rows;
    }

    class ForwardOnlyCursorTest : public StatementObjectFixture
    {
    protected:
        void TearDown() override
        {
            // The cursor gives its buffers back to the connection's pool.
            m_cursor.Reset();
            StatementObjectFixture::TearDown();
        }

        void Open(std::vector<std::vector<Cell>> in_rows,
                  const std::vector<SQLSMALLINT>& in_types = {SQL_INTEGER, SQL_VARCHAR})
        {
            OpenResult(std::move(in_rows), in_types, false, 1024, false);
        }

        /// A result that delivers blocks of in_blockRows rows; with
        /// in_restrictGetData only the columns after the last bound one are
        /// left to SQLGetData.
        void OpenWithBlocks(std::vector<std::vector<Cell>> in_rows, const std::vector<SQLSMALLINT>& in_types,
                            quarn_uint32 in_blockRows = 1024, bool in_restrictGetData = false)
        {
            OpenResult(std::move(in_rows), in_types, true, in_blockRows, in_restrictGetData);
        }

        void OpenResult(std::vector<std::vector<Cell>> in_rows, const std::vector<SQLSMALLINT>& in_types,
                        bool in_blocks, quarn_uint32 in_blockRows, bool in_restrictGetData)
        {
            m_cursor.Reset();
            m_result = Quarn::Support::MakeAutoPtr<MemoryResult>(DsiConnection(), in_types, std::move(in_rows));
            m_result->m_blocks = in_blocks;
            m_result->m_blockRows = in_blockRows;
            m_cursor = Quarn::Support::MakeAutoPtr<ForwardOnlyCursor>(*m_statement, m_result.Get(), Diag(), false,
                                                           in_restrictGetData);
            m_bindings = Quarn::Support::MakeAutoPtr<TestRowBindings>(DsiConnection());
        }

        SQLRETURN Fetch(SQLULEN in_rowsetSize, SQLUSMALLINT* out_status = nullptr, SQLULEN* out_fetched = nullptr)
        {
            Diag()->Clear();
            return m_cursor->FetchRowset(SQL_FETCH_NEXT, 0, in_rowsetSize, m_bindings.Get(), out_status, out_fetched);
        }

        Quarn::Support::AutoPtr<MemoryResult> m_result;
        Quarn::Support::AutoPtr<ForwardOnlyCursor> m_cursor;
        Quarn::Support::AutoPtr<TestRowBindings> m_bindings;
    };

    TEST_F(ForwardOnlyCursorTest, ColumnWiseRowsetsWithStatusAndRowsFetched)
    {
        Open(NumberedRows(7));
        SQLINTEGER ids[3] = {};
        SQLLEN idLengths[3] = {};
        char names[3][10] = {};
        SQLLEN nameLengths[3] = {};
        m_bindings->Bind(1, SQL_C_SLONG, ids, 0, idLengths);
        m_bindings->Bind(2, SQL_C_CHAR, names, 10, nameLengths);
        SQLUSMALLINT status[3] = {9, 9, 9};
        SQLULEN fetched = 99;

        ASSERT_EQ(SQL_SUCCESS, Fetch(3, status, &fetched));
        EXPECT_EQ(3u, fetched);
        EXPECT_EQ(1, ids[0]);
        EXPECT_EQ(3, ids[2]);
        EXPECT_STREQ("name2", names[1]);
        EXPECT_EQ(5, nameLengths[1]);
        EXPECT_EQ(static_cast<SQLLEN>(sizeof(SQLINTEGER)), idLengths[0]);
        EXPECT_EQ(1u, m_cursor->GetRowNumber());

        // Row 4 has a NULL name: SQL_NULL_DATA in the whole 64-bit indicator.
        ASSERT_EQ(SQL_SUCCESS, Fetch(3, status, &fetched));
        EXPECT_EQ(SQL_NULL_DATA, nameLengths[0]);
        EXPECT_EQ(4, ids[0]);
        EXPECT_EQ(4u, m_cursor->GetRowNumber());

        ASSERT_EQ(SQL_SUCCESS, Fetch(3, status, &fetched));
        EXPECT_EQ(1u, fetched);
        EXPECT_EQ(7, ids[0]);
        EXPECT_EQ(SQL_ROW_SUCCESS, status[0]);
        EXPECT_EQ(SQL_ROW_NOROW, status[1]);
        EXPECT_EQ(SQL_ROW_NOROW, status[2]);

        status[0] = 9;
        fetched = 99;
        EXPECT_EQ(SQL_NO_DATA, Fetch(3, status, &fetched));
        EXPECT_EQ(0u, fetched);
        for (SQLUSMALLINT entry : status)
        {
            EXPECT_EQ(SQL_ROW_NOROW, entry);
        }
        EXPECT_THROW(m_cursor->GetRowNumber(), Quarn::Support::ErrorException);
    }

    // A fetch that failed part way (the link lost) leaves a result that
    // reports its end; the cursor answers every later fetch with the
    // failure instead, row by row and in blocks alike.
    TEST_F(ForwardOnlyCursorTest, AFetchAfterAFailedFetchRepeatsTheFailure)
    {
        for (const bool blocks : {false, true})
        {
            SCOPED_TRACE(blocks ? "blocks" : "row by row");
            OpenResult(NumberedRows(10), {SQL_INTEGER, SQL_VARCHAR}, blocks, 1024, false);
            m_result->m_failAfter = 4;
            SQLINTEGER ids[3] = {};
            SQLLEN idLengths[3] = {};
            m_bindings->Bind(1, SQL_C_SLONG, ids, 0, idLengths);
            SQLULEN fetched = 99;
            ASSERT_EQ(SQL_SUCCESS, Fetch(3, nullptr, &fetched));
            EXPECT_EQ(3u, fetched);
            for (int attempt = 0; attempt < 3; ++attempt)
            {
                try
                {
                    Fetch(3, nullptr, &fetched);
                    ADD_FAILURE() << "fetch " << attempt << " after the failure did not fail";
                }
                catch (const Quarn::Support::ErrorException& e)
                {
                    EXPECT_EQ(Quarn::Support::DIAG_COMM_LINK_FAILURE, e.GetDiagState()) << attempt;
                }
            }
            EXPECT_TRUE(m_result->m_hasFailed);
        }
    }

    TEST_F(ForwardOnlyCursorTest, RowWiseBindingWithABindOffset)
    {
        struct Row
        {
            SQLINTEGER m_id;
            SQLLEN m_idIndicator;
            char m_name[8];
            SQLLEN m_nameLength;
        };
        Open(NumberedRows(5));
        Row rows[3] = {};
        Row shifted[4] = {};
        m_bindings->m_bindType = sizeof(Row);
        m_bindings->Bind(1, SQL_C_SLONG, &rows[0].m_id, 0, &rows[0].m_idIndicator);
        m_bindings->Bind(2, SQL_C_CHAR, rows[0].m_name, sizeof(rows[0].m_name), &rows[0].m_nameLength);
        SQLULEN fetched = 0;
        ASSERT_EQ(SQL_SUCCESS, Fetch(3, nullptr, &fetched));
        EXPECT_EQ(3u, fetched);
        EXPECT_EQ(3, rows[2].m_id);
        EXPECT_STREQ("name3", rows[2].m_name);

        // A bind offset moves every buffer without rebinding.
        SQLLEN offset = reinterpret_cast<char*>(&shifted[1]) - reinterpret_cast<char*>(&rows[0]);
        m_bindings->m_bindOffset = &offset;
        ASSERT_EQ(SQL_SUCCESS, Fetch(2, nullptr, &fetched));
        EXPECT_EQ(4, shifted[1].m_id);
        EXPECT_EQ(SQL_NULL_DATA, shifted[1].m_nameLength);
        EXPECT_EQ(5, shifted[2].m_id);
        EXPECT_EQ(3, rows[2].m_id);
    }

    TEST_F(ForwardOnlyCursorTest, TheRowLimitStopsTheFetches)
    {
        SQLHANDLE stmt = m_stmt;
        ASSERT_TRUE(SQL_SUCCEEDED(
            CS::SQLSetStmtAttrW(stmt, SQL_ATTR_MAX_ROWS, reinterpret_cast<SQLPOINTER>(10), SQL_IS_UINTEGER)));
        Open(NumberedRows(20));
        SQLINTEGER ids[4] = {};
        m_bindings->Bind(1, SQL_C_SLONG, ids, 0, nullptr);
        SQLUSMALLINT status[4] = {};
        SQLULEN fetched = 0;
        ASSERT_EQ(SQL_SUCCESS, Fetch(4, status, &fetched));
        ASSERT_EQ(SQL_SUCCESS, Fetch(4, status, &fetched));
        status[2] = status[3] = 77;
        ASSERT_EQ(SQL_SUCCESS, Fetch(4, status, &fetched));
        EXPECT_EQ(2u, fetched);
        EXPECT_EQ(10, ids[1]);
        EXPECT_EQ(77, status[2]);
        EXPECT_EQ(77, status[3]);

        fetched = 55;
        EXPECT_EQ(SQL_NO_DATA, Fetch(4, status, &fetched));
        EXPECT_EQ(55u, fetched);
        EXPECT_EQ(77, status[3]);
        EXPECT_EQ(SQL_NO_DATA, Fetch(4, status, &fetched));
        EXPECT_EQ(0u, fetched);
        EXPECT_EQ(SQL_ROW_NOROW, status[3]);
    }

    TEST_F(ForwardOnlyCursorTest, ACellThatFailsMarksOnlyItsRow)
    {
        // Text that is no number cannot go into an integer buffer.
        Open({{Cell("1"), Cell("abc")}, {Cell("x"), Cell("abcdefgh")}, {Cell("3"), Cell()}},
             {SQL_VARCHAR, SQL_VARCHAR});
        SQLINTEGER ids[3] = {};
        SQLLEN idLengths[3] = {};
        char names[3][4] = {};
        SQLLEN nameLengths[3] = {};
        m_bindings->Bind(1, SQL_C_SLONG, ids, 0, idLengths);
        m_bindings->Bind(2, SQL_C_CHAR, names, 4, nameLengths);
        SQLUSMALLINT status[3] = {};
        ASSERT_EQ(SQL_SUCCESS_WITH_INFO, Fetch(3, status, nullptr));
        EXPECT_EQ(SQL_ROW_SUCCESS, status[0]);
        EXPECT_EQ(SQL_ROW_ERROR, status[1]);
        EXPECT_EQ(SQL_ROW_SUCCESS, status[2]);
        EXPECT_EQ(3, ids[2]);
        // The other cell of the failing row is still delivered, and truncated.
        EXPECT_STREQ("abc", names[1]);
        EXPECT_EQ(8, nameLengths[1]);
        EXPECT_EQ("22018@2,1 01004@2,2", Posted());
    }

    TEST_F(ForwardOnlyCursorTest, EveryRowFailingIsAnError)
    {
        Open({{Cell("x")}, {Cell("y")}}, {SQL_VARCHAR});
        SQLINTEGER ids[2] = {};
        m_bindings->Bind(1, SQL_C_SLONG, ids, 0, nullptr);
        SQLUSMALLINT status[2] = {};
        EXPECT_EQ(SQL_ERROR, Fetch(2, status, nullptr));
        EXPECT_EQ(SQL_ROW_ERROR, status[0]);
        EXPECT_EQ(SQL_ROW_ERROR, status[1]);
    }

    // Rows packed without padding: every length and indicator sits off the
    // alignment of SQLLEN and is written there (the undefined-behaviour
    // sanitizer reports a misaligned store otherwise).
    TEST_F(ForwardOnlyCursorTest, LengthsOfPackedRowsAreWrittenWhereverTheyLie)
    {
#pragma pack(push, 1)
        struct Row
        {
            char m_gap;
            SQLINTEGER m_id;
            SQLLEN m_idIndicator;
            char m_name[7];
            SQLLEN m_nameLength;
        };
#pragma pack(pop)
        Open(NumberedRows(4));
        Row rows[4] = {};
        m_bindings->m_bindType = sizeof(Row);
        m_bindings->Bind(1, SQL_C_SLONG, &rows[0].m_id, 0, &rows[0].m_idIndicator);
        m_bindings->Bind(2, SQL_C_CHAR, rows[0].m_name, sizeof(rows[0].m_name), &rows[0].m_nameLength);
        SQLULEN fetched = 0;
        ASSERT_EQ(SQL_SUCCESS, Fetch(4, nullptr, &fetched));
        EXPECT_EQ(4u, fetched);
        // Packed members are read by value.
        const SQLINTEGER id = rows[2].m_id;
        const SQLLEN idIndicator = rows[2].m_idIndicator;
        const SQLLEN nameLength = rows[2].m_nameLength;
        const SQLLEN nullLength = rows[3].m_nameLength;
        EXPECT_EQ(3, id);
        EXPECT_EQ(static_cast<SQLLEN>(sizeof(SQLINTEGER)), idIndicator);
        EXPECT_STREQ("name3", rows[2].m_name);
        EXPECT_EQ(5, nameLength);
        EXPECT_EQ(SQL_NULL_DATA, nullLength);
        m_bindings->m_bindType = SQL_BIND_BY_COLUMN;
    }

    TEST_F(ForwardOnlyCursorTest, NullValuesAndTheirIndicators)
    {
        Open(NumberedRows(4));
        // Without an indicator a NULL is 22002 for its row.
        SQLINTEGER ids[4] = {};
        char names[4][8] = {};
        m_bindings->Bind(1, SQL_C_SLONG, ids, 0, nullptr);
        m_bindings->Bind(2, SQL_C_CHAR, names, 8, nullptr);
        SQLUSMALLINT status[4] = {};
        ASSERT_EQ(SQL_SUCCESS_WITH_INFO, Fetch(4, status, nullptr));
        EXPECT_EQ(SQL_ROW_ERROR, status[3]);
        EXPECT_EQ("22002@4,2", Posted());

        // With separate length and indicator buffers: the indicator says NULL.
        Open(NumberedRows(4));
        SQLLEN lengths[4] = {7, 7, 7, 7};
        SQLLEN indicators[4] = {7, 7, 7, 7};
        m_bindings->BindSeparately(2, SQL_C_CHAR, names, 8, lengths, indicators);
        ASSERT_EQ(SQL_SUCCESS, Fetch(4, status, nullptr));
        EXPECT_EQ(0, indicators[0]);
        EXPECT_EQ(5, lengths[0]);
        EXPECT_EQ(SQL_NULL_DATA, indicators[3]);
    }

    TEST_F(ForwardOnlyCursorTest, AWarningOfAWholeCellConversionMakesItsRowSuccessWithInfo)
    {
        // 1.5 loses its fraction in an integer buffer (01S07); 2.0 does not.
        Open({{Bytes(1.5)}, {Bytes(2.0)}, {Bytes(-7.25)}}, {SQL_DOUBLE});
        SQLINTEGER ids[3] = {};
        SQLLEN lengths[3] = {};
        m_bindings->Bind(1, SQL_C_SLONG, ids, 0, lengths);
        SQLUSMALLINT status[3] = {9, 9, 9};
        ASSERT_EQ(SQL_SUCCESS_WITH_INFO, Fetch(3, status, nullptr));
        EXPECT_EQ(SQL_ROW_SUCCESS_WITH_INFO, status[0]);
        EXPECT_EQ(SQL_ROW_SUCCESS, status[1]);
        EXPECT_EQ(SQL_ROW_SUCCESS_WITH_INFO, status[2]);
        EXPECT_EQ(1, ids[0]);
        EXPECT_EQ(-7, ids[2]);
        EXPECT_EQ("01S07@1,1 01S07@3,1", Posted());
    }

    TEST_F(ForwardOnlyCursorTest, AValueAfterANullClearsASeparateIndicator)
    {
        // Whole-cell and part-wise deliveries alike: a NULL has length 0
        // beside its separate indicator, and the shared buffer ends with
        // the length.
        struct Case
        {
            const char* m_name;
            SQLSMALLINT m_sqlType;
            SQLSMALLINT m_cType;
            Cell m_value;
            SQLLEN m_length;
        };
        const Case cases[] = {
            {"integer", SQL_INTEGER, SQL_C_SLONG, Bytes(SQLINTEGER(5)), 4},
            {"double into text", SQL_DOUBLE, SQL_C_CHAR, Bytes(2.5), 3},
            {"text", SQL_VARCHAR, SQL_C_CHAR, Cell("abc"), 3},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.m_name);
            for (const bool shared : {false, true})
            {
                Open({{Cell()}, {c.m_value}}, {c.m_sqlType});
                char buffer[16] = {};
                SQLLEN length = 77;
                SQLLEN indicator = 77;
                m_bindings->BindSeparately(1, c.m_cType, buffer, sizeof(buffer), &length,
                                           shared ? &length : &indicator);
                ASSERT_EQ(SQL_SUCCESS, Fetch(1));
                EXPECT_EQ(SQL_NULL_DATA, shared ? length : indicator);
                if (!shared)
                {
                    EXPECT_EQ(0, length);
                }
                ASSERT_EQ(SQL_SUCCESS, Fetch(1));
                EXPECT_EQ(c.m_length, length);
                if (!shared)
                {
                    EXPECT_EQ(0, indicator);
                }
            }
        }
    }

    TEST_F(ForwardOnlyCursorTest, RebindingBetweenRowsetsIsNoticed)
    {
        Open(NumberedRows(3));
        SQLINTEGER id = 0;
        char text[8] = {};
        SQLLEN length = 0;
        m_bindings->Bind(1, SQL_C_SLONG, &id, 0, nullptr);
        ASSERT_EQ(SQL_SUCCESS, Fetch(1));
        EXPECT_EQ(1, id);
        m_bindings->Bind(1, SQL_C_CHAR, text, sizeof(text), &length);
        ASSERT_EQ(SQL_SUCCESS, Fetch(1));
        EXPECT_STREQ("2", text);
        EXPECT_EQ(1, length);
        m_bindings->Bind(1, SQL_C_TYPE_DATE, text, 0, &length);
        EXPECT_THROW(Fetch(1), Quarn::Support::ErrorException); // 07006 at the fetch after binding
    }

    TEST_F(ForwardOnlyCursorTest, OnlyForwardFetchesWithThisDriversSemantics)
    {
        Open(NumberedRows(3));
        EXPECT_THROW(m_cursor->FetchRowset(SQL_FETCH_ABSOLUTE, 2, 1, nullptr, nullptr, nullptr),
                     Quarn::Support::ErrorException);
        EXPECT_THROW(m_cursor->FetchRowset(SQL_FETCH_PRIOR, 0, 1, nullptr, nullptr, nullptr),
                     Quarn::Support::ErrorException);
        EXPECT_EQ(SQL_SUCCESS, Fetch(1));
    }

    TEST_F(ForwardOnlyCursorTest, GetDataInPartsAndItsRefusals)
    {
        Open({{Bytes(SQLINTEGER(42)), Cell("0123456789")}, {Bytes(SQLINTEGER(7)), Cell()}});
        char buffer[16] = {};
        SQLLEN length = 0;
        // Not on a row yet.
        EXPECT_THROW(m_cursor->GetData(nullptr, 1, SQL_C_SLONG, buffer, 4, &length), Quarn::Support::ErrorException);
        ASSERT_EQ(SQL_SUCCESS, Fetch(1));

        SQLINTEGER id = 0;
        EXPECT_EQ(SQL_SUCCESS, m_cursor->GetData(nullptr, 1, SQL_C_SLONG, &id, sizeof(id), &length));
        EXPECT_EQ(42, id);
        EXPECT_EQ(SQL_NO_DATA, m_cursor->GetData(nullptr, 1, SQL_C_SLONG, &id, sizeof(id), &length));

        const std::vector<std::pair<std::string, SQLLEN>> parts = {{"012", 10}, {"345", 7}, {"678", 4}};
        for (const auto& part : parts)
        {
            EXPECT_EQ(SQL_SUCCESS_WITH_INFO, m_cursor->GetData(nullptr, 2, SQL_C_CHAR, buffer, 4, &length));
            EXPECT_STREQ(part.first.c_str(), buffer);
            EXPECT_EQ(part.second, length);
        }
        // Another C type in the middle of a value is refused; the same one goes on.
        EXPECT_THROW(m_cursor->GetData(nullptr, 2, SQL_C_BINARY, buffer, 4, &length), Quarn::Support::ErrorException);
        EXPECT_EQ(SQL_SUCCESS, m_cursor->GetData(nullptr, 2, SQL_C_CHAR, buffer, 4, &length));
        EXPECT_STREQ("9", buffer);
        EXPECT_EQ(SQL_NO_DATA, m_cursor->GetData(nullptr, 2, SQL_C_CHAR, buffer, 4, &length));

        // Refused columns and conversions.
        for (SQLUSMALLINT column : {0, 3})
        {
            EXPECT_THROW(m_cursor->GetData(nullptr, column, SQL_C_CHAR, buffer, 4, &length),
                         Quarn::Support::ErrorException)
                << column;
        }
        EXPECT_THROW(m_cursor->GetData(nullptr, 1, SQL_C_TYPE_DATE, buffer, 16, &length),
                     Quarn::Support::ErrorException);
        EXPECT_THROW(m_cursor->GetData(nullptr, 1, SQL_C_CHAR, buffer, -3, &length), Quarn::Support::ErrorException);
        EXPECT_THROW(m_cursor->GetData(nullptr, 1, SQL_ARD_TYPE, buffer, 4, &length), Quarn::Support::ErrorException);

        // A NULL: SQL_NULL_DATA with an indicator, 22002 without one.
        ASSERT_EQ(SQL_SUCCESS, Fetch(1));
        EXPECT_EQ(SQL_SUCCESS, m_cursor->GetData(nullptr, 2, SQL_C_CHAR, buffer, 4, &length));
        EXPECT_EQ(SQL_NULL_DATA, length);
    }

    TEST_F(ForwardOnlyCursorTest, GetDataLengthProbeAndNullWithoutIndicator)
    {
        Open({{Bytes(SQLINTEGER(1)), Cell("abcdef")}, {Bytes(SQLINTEGER(2)), Cell()}});
        ASSERT_EQ(SQL_SUCCESS, Fetch(1));
        char buffer[16] = {};
        SQLLEN length = 0;
        // A zero-length buffer reports the length and leaves the value to read from its start.
        EXPECT_EQ(SQL_SUCCESS_WITH_INFO, m_cursor->GetData(nullptr, 2, SQL_C_CHAR, buffer, 0, &length));
        EXPECT_EQ(SQL_SUCCESS, m_cursor->GetData(nullptr, 2, SQL_C_CHAR, buffer, 16, &length));
        EXPECT_STREQ("abcdef", buffer);
        EXPECT_EQ(6, length);

        // A fixed-width target ignores the buffer length: 0 is no probe.  A C
        // type the column does not convert to is 07006; one it converts to
        // reads the value whole, and the next read of the column, of any
        // C type, is SQL_NO_DATA.
        unsigned char value[16] = {};
        EXPECT_THROW(m_cursor->GetData(nullptr, 1, SQL_C_TYPE_DATE, value, 0, &length),
                     Quarn::Support::ErrorException);
        length = 0;
        EXPECT_EQ(SQL_SUCCESS, m_cursor->GetData(nullptr, 1, SQL_C_SLONG, value, 0, &length));
        EXPECT_EQ(1, value[0]);
        EXPECT_EQ(static_cast<SQLLEN>(sizeof(SQLINTEGER)), length);
        for (const SQLSMALLINT cType : {SQL_C_SLONG, SQL_C_SBIGINT, SQL_C_DEFAULT})
        {
            SCOPED_TRACE(cType);
            EXPECT_EQ(SQL_NO_DATA, m_cursor->GetData(nullptr, 1, cType, value, 0, &length));
        }

        ASSERT_EQ(SQL_SUCCESS, Fetch(1));
        Diag()->Clear();
        EXPECT_EQ(SQL_ERROR, m_cursor->GetData(nullptr, 2, SQL_C_CHAR, buffer, 16, nullptr));
        EXPECT_EQ("22002@1,2", Posted());
    }

    // From the second row on, a column read again with the C type of its
    // last read reuses the converter and target it has: each row's value
    // still lands in the buffer of its own call, NULLs and a missing
    // indicator still answer as on the first row, a second read of the
    // value is SQL_NO_DATA, and a change of C type between rows reads as it
    // would have the first time, also when the call that changed it was a
    // second read that ended in SQL_NO_DATA (row 5 reads a big integer,
    // then asks for the value again as SQL_C_SLONG, which row 6 reads).
    TEST_F(ForwardOnlyCursorTest, RepeatedReadsOfAColumnRowAfterRow)
    {
        std::vector<std::vector<Cell>> rows;
        for (SQLINTEGER i = 1; i <= 6; ++i)
        {
            const Cell tens = (0 == i % 3) ? Cell() : Cell(Bytes(SQLINTEGER(i * 10)));
            rows.push_back({Bytes(i), tens, Cell("name" + std::to_string(i))});
        }
        Open(std::move(rows), {SQL_INTEGER, SQL_INTEGER, SQL_VARCHAR});
        // One more than the rows: the last stays as it is unless a read
        // writes past its own buffer.
        SQLINTEGER ids[7] = {0, 0, 0, 0, 0, 0, -7};
        SQLLEN length = 0;
        for (SQLINTEGER row = 1; row <= 6; ++row)
        {
            SCOPED_TRACE(row);
            ASSERT_EQ(SQL_SUCCESS, Fetch(1));
            Diag()->Clear();
            // Rows 4 and 5 read the id as text and as a big integer: the
            // rows around them read it as SQL_C_SLONG.
            if (4 == row)
            {
                char text[8] = {};
                EXPECT_EQ(SQL_SUCCESS, m_cursor->GetData(nullptr, 1, SQL_C_CHAR, text, sizeof(text), &length));
                EXPECT_STREQ("4", text);
                EXPECT_EQ(1, length);
            }
            else if (5 == row)
            {
                SQLBIGINT wide = 0;
                EXPECT_EQ(SQL_SUCCESS, m_cursor->GetData(nullptr, 1, SQL_C_SBIGINT, &wide, 0, &length));
                EXPECT_EQ(5, wide);
                EXPECT_EQ(static_cast<SQLLEN>(sizeof(SQLBIGINT)), length);
            }
            else
            {
                length = 0;
                EXPECT_EQ(SQL_SUCCESS, m_cursor->GetData(nullptr, 1, SQL_C_SLONG, &ids[row - 1], 0, &length));
                EXPECT_EQ(row, ids[row - 1]);
                EXPECT_EQ(static_cast<SQLLEN>(sizeof(SQLINTEGER)), length);
            }
            SQLINTEGER other = -1;
            EXPECT_EQ(SQL_NO_DATA, m_cursor->GetData(nullptr, 1, SQL_C_SLONG, &other, 0, &length));
            EXPECT_EQ(-1, other);

            // Every third value of the second column is NULL.
            SQLINTEGER value = -1;
            SQLLEN indicator = 0;
            if (6 == row)
            {
                EXPECT_EQ(SQL_ERROR, m_cursor->GetData(nullptr, 2, SQL_C_SLONG, &value, 0, nullptr));
                EXPECT_EQ("22002@1,2", Posted());
                continue;
            }
            EXPECT_EQ(SQL_SUCCESS, m_cursor->GetData(nullptr, 2, SQL_C_SLONG, &value, 0, &indicator));
            if (3 == row)
            {
                EXPECT_EQ(SQL_NULL_DATA, indicator);
            }
            else
            {
                EXPECT_EQ(row * 10, value);
                EXPECT_EQ(static_cast<SQLLEN>(sizeof(SQLINTEGER)), indicator);
            }
            EXPECT_EQ(SQL_NO_DATA, m_cursor->GetData(nullptr, 2, SQL_C_SLONG, &value, 0, &indicator));
            EXPECT_EQ("", Posted());
        }
        // Each row's id went to the buffer of its own call.
        EXPECT_EQ(1, ids[0]);
        EXPECT_EQ(2, ids[1]);
        EXPECT_EQ(3, ids[2]);
        EXPECT_EQ(0, ids[3]);
        EXPECT_EQ(0, ids[4]);
        EXPECT_EQ(6, ids[5]);
        EXPECT_EQ(-7, ids[6]);
    }

    TEST_F(ForwardOnlyCursorTest, GetDataNeedsARowsetOfOneRow)
    {
        Open(NumberedRows(4));
        ASSERT_EQ(SQL_SUCCESS, Fetch(2));
        char buffer[8] = {};
        SQLLEN length = 0;
        try
        {
            m_cursor->GetData(nullptr, 1, SQL_C_CHAR, buffer, 8, &length);
            ADD_FAILURE() << "no error";
        }
        catch (const Quarn::Support::ErrorException& e)
        {
            EXPECT_EQ(Quarn::Support::DIAG_INVALID_CURSOR_POS, e.GetDiagState());
        }
    }

    TEST_F(ForwardOnlyCursorTest, AResultWithoutColumns)
    {
        Open({}, {});
        EXPECT_EQ(0, m_cursor->GetColumnCount());
        EXPECT_EQ(SQL_NO_DATA, Fetch(1));
    }

    TEST_F(ForwardOnlyCursorTest, AWarningOfTheResultWhileItMakesAValueIsNoTruncationOfTheDelivery)
    {
        // The result posts 01S07 on every read, as the engine's CAST does
        // when it rounds: the value handed over is still the whole value.
        // Only what the delivery itself cuts makes the call warn.
        struct Case
        {
            const char* m_name;
            quarn_uint16 m_column;
            SQLSMALLINT m_cType;
            SQLLEN m_bufferLength;
            bool m_resultWarns;
            bool m_callWarns;
            const char* m_posted;
        };
        const Case cases[] = {
            {"fixed-size value, whole", 1, SQL_C_SLONG, 4, true, false, "01S07"},
            {"text, whole", 2, SQL_C_CHAR, 16, true, false, "01S07"},
            {"text cut by the buffer", 2, SQL_C_CHAR, 4, true, true, "01004"},
            {"double into an integer drops its fraction", 3, SQL_C_SLONG, 4, false, true, "01S07"},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.m_name);
            Open({{Bytes(SQLINTEGER(42)), Cell("1.000"), Bytes(2.5)}}, {SQL_INTEGER, SQL_VARCHAR, SQL_DOUBLE});
            ASSERT_EQ(SQL_SUCCESS, Fetch(1));
            m_result->m_roundingListener = c.m_resultWarns ? Diag() : nullptr;
            char buffer[16] = {};
            SQLLEN length = 0;
            const SQLRETURN rc = m_cursor->GetData(nullptr, c.m_column, c.m_cType, buffer, c.m_bufferLength, &length);
            EXPECT_EQ(c.m_callWarns ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS, rc);
            // What the statement answers SQL_SUCCESS_WITH_INFO on.
            EXPECT_EQ(c.m_callWarns, Diag()->HasWarning());
            EXPECT_NE(std::string::npos, Posted().find(c.m_posted)) << Posted();
            if (2 == c.m_column && !c.m_callWarns)
            {
                EXPECT_STREQ("1.000", buffer);
                EXPECT_EQ(5, length);
            }
        }

        // A bound column: the fetch's row is whole and says so.
        Open({{Bytes(SQLINTEGER(42)), Cell("0")}});
        m_result->m_roundingListener = Diag();
        char text[8] = {};
        SQLLEN textLength = 0;
        m_bindings->Bind(2, SQL_C_CHAR, text, sizeof(text), &textLength);
        SQLUSMALLINT status = 9;
        EXPECT_EQ(SQL_SUCCESS, Fetch(1, &status));
        EXPECT_EQ(SQL_ROW_SUCCESS, status);
        EXPECT_FALSE(Diag()->HasWarning());
        EXPECT_STREQ("0", text);
    }

    // The block path.

    TEST_F(ForwardOnlyCursorTest, TheBlockPathFillsRowsetsAndTheirStatusesAcrossBlocks)
    {
        // Blocks of 2 rows under rowsets of 3: each rowset takes two blocks.
        OpenWithBlocks(NumberedRows(7), {SQL_INTEGER, SQL_VARCHAR}, 2);
        SQLINTEGER ids[3] = {};
        SQLLEN idLengths[3] = {};
        char names[3][10] = {};
        SQLLEN nameLengths[3] = {};
        m_bindings->Bind(1, SQL_C_SLONG, ids, 0, idLengths);
        m_bindings->Bind(2, SQL_C_CHAR, names, 10, nameLengths);
        SQLUSMALLINT status[3] = {9, 9, 9};
        SQLULEN fetched = 99;

        ASSERT_EQ(SQL_SUCCESS, Fetch(3, status, &fetched));
        EXPECT_EQ(3u, fetched);
        EXPECT_EQ(3, ids[2]);
        EXPECT_STREQ("name2", names[1]);
        EXPECT_EQ(5, nameLengths[1]);
        EXPECT_EQ(static_cast<SQLLEN>(sizeof(SQLINTEGER)), idLengths[0]);
        EXPECT_EQ(1u, m_cursor->GetRowNumber());
        ASSERT_EQ(SQL_SUCCESS, Fetch(3, status, &fetched));
        EXPECT_EQ(4, ids[0]);
        EXPECT_EQ(SQL_NULL_DATA, nameLengths[0]);
        EXPECT_EQ(4u, m_cursor->GetRowNumber());

        // The result ends inside the third rowset.
        ASSERT_EQ(SQL_SUCCESS, Fetch(3, status, &fetched));
        EXPECT_EQ(1u, fetched);
        EXPECT_EQ(7, ids[0]);
        EXPECT_EQ(SQL_ROW_SUCCESS, status[0]);
        EXPECT_EQ(SQL_ROW_NOROW, status[1]);
        EXPECT_EQ(SQL_ROW_NOROW, status[2]);
        status[0] = 9;
        EXPECT_EQ(SQL_NO_DATA, Fetch(3, status, &fetched));
        EXPECT_EQ(0u, fetched);
        EXPECT_EQ(SQL_ROW_NOROW, status[0]);
        EXPECT_THROW(m_cursor->GetRowNumber(), Quarn::Support::ErrorException);
        // One question for the whole result, and no row went row by row.
        EXPECT_EQ(1u, m_result->m_askedForBlocks.size());
        EXPECT_EQ((std::vector<quarn_uint16>{0, 1}), m_result->m_askedForBlocks[0]);
        EXPECT_EQ(0, m_result->m_retrievals - 2 * 7);
    }

    TEST_F(ForwardOnlyCursorTest, AnEmptyResultOnTheBlockPathMarksEveryRowAbsent)
    {
        OpenWithBlocks({}, {SQL_INTEGER});
        SQLINTEGER ids[2] = {};
        m_bindings->Bind(1, SQL_C_SLONG, ids, 0, nullptr);
        SQLUSMALLINT status[2] = {9, 9};
        SQLULEN fetched = 99;
        EXPECT_EQ(SQL_NO_DATA, Fetch(2, status, &fetched));
        EXPECT_EQ(0u, fetched);
        EXPECT_EQ(SQL_ROW_NOROW, status[0]);
        EXPECT_EQ(SQL_ROW_NOROW, status[1]);
    }

    TEST_F(ForwardOnlyCursorTest, TheRowNumberOfABlockRowsetIsItsFirstRow)
    {
        OpenWithBlocks(NumberedRows(25), {SQL_INTEGER}, 4);
        SQLINTEGER ids[10] = {};
        m_bindings->Bind(1, SQL_C_SLONG, ids, 0, nullptr);
        EXPECT_THROW(m_cursor->GetRowNumber(), Quarn::Support::ErrorException);
        ASSERT_EQ(SQL_SUCCESS, Fetch(10));
        ASSERT_EQ(SQL_SUCCESS, Fetch(10));
        EXPECT_EQ(11u, m_cursor->GetRowNumber());
        EXPECT_EQ(11, ids[0]);
        EXPECT_EQ(20, ids[9]);
    }

    TEST_F(ForwardOnlyCursorTest, WhenTheBlockPathIsChosen)
    {
        struct Case
        {
            const char* m_name;
            bool m_restrictGetData;
            bool m_bindLast;
            SQLULEN m_rowsetSize;
            bool m_blocks;
        };
        const Case cases[] = {
            {"a rowset of several rows", false, false, 2, true},
            {"one row, SQLGetData unrestricted", false, true, 1, false},
            {"one row, restricted, last column unbound", true, false, 1, false},
            {"one row, restricted, last column bound", true, true, 1, true},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.m_name);
            OpenWithBlocks(NumberedRows(4), {SQL_INTEGER, SQL_VARCHAR}, 1024, c.m_restrictGetData);
            SQLINTEGER ids[2] = {};
            char names[2][10] = {};
            SQLLEN nameLengths[2] = {};
            m_bindings->Bind(1, SQL_C_SLONG, ids, 0, nullptr);
            if (c.m_bindLast)
            {
                m_bindings->Bind(2, SQL_C_CHAR, names, 10, nameLengths);
            }
            ASSERT_EQ(SQL_SUCCESS, Fetch(c.m_rowsetSize));
            EXPECT_EQ(c.m_blocks ? 1 : 0, m_result->m_bulkFetches);
            EXPECT_EQ(1, ids[0]);
            // SQLGetData follows only a rowset fetched row by row.
            char buffer[10] = {};
            SQLLEN length = 0;
            if (c.m_blocks)
            {
                EXPECT_THROW(m_cursor->GetData(nullptr, 2, SQL_C_CHAR, buffer, 10, &length),
                             Quarn::Support::ErrorException);
            }
            else
            {
                EXPECT_EQ(SQL_SUCCESS, m_cursor->GetData(nullptr, 2, SQL_C_CHAR, buffer, 10, &length));
                EXPECT_STREQ("name1", buffer);
            }
        }
    }

    TEST_F(ForwardOnlyCursorTest, BlockWrappersAreReusedUntilTheBindingsChange)
    {
        OpenWithBlocks(NumberedRows(20), {SQL_INTEGER, SQL_VARCHAR});
        SQLINTEGER ids[4] = {};
        SQLINTEGER shifted[8] = {};
        m_bindings->Bind(1, SQL_C_SLONG, ids, 0, nullptr);
        ASSERT_EQ(SQL_SUCCESS, Fetch(2));
        ASSERT_EQ(SQL_SUCCESS, Fetch(2));
        EXPECT_EQ(1u, m_result->m_askedForBlocks.size());
        EXPECT_EQ(3, ids[0]);

        // A new bind offset only moves the addresses.
        SQLLEN offset = reinterpret_cast<char*>(&shifted[2]) - reinterpret_cast<char*>(ids);
        m_bindings->m_bindOffset = &offset;
        ASSERT_EQ(SQL_SUCCESS, Fetch(2));
        EXPECT_EQ(1u, m_result->m_askedForBlocks.size());
        EXPECT_EQ(5, shifted[2]);
        EXPECT_EQ(6, shifted[3]);
        m_bindings->m_bindOffset = nullptr;

        // Binding another column builds them again, for both columns.
        char names[2][10] = {};
        SQLLEN nameLengths[2] = {};
        m_bindings->Bind(2, SQL_C_CHAR, names, 10, nameLengths);
        ASSERT_EQ(SQL_SUCCESS, Fetch(2));
        ASSERT_EQ(2u, m_result->m_askedForBlocks.size());
        EXPECT_EQ((std::vector<quarn_uint16>{0, 1}), m_result->m_askedForBlocks[1]);
        EXPECT_EQ(7, ids[0]);
        EXPECT_STREQ("name7", names[0]);

        // A rowset of one row goes row by row, and the next larger one
        // asks again.
        ASSERT_EQ(SQL_SUCCESS, Fetch(1));
        EXPECT_EQ(9, ids[0]);
        ASSERT_EQ(SQL_SUCCESS, Fetch(2));
        EXPECT_EQ(3u, m_result->m_askedForBlocks.size());
        EXPECT_EQ(10, ids[0]);
    }

    TEST_F(ForwardOnlyCursorTest, ARefusedOrUnconvertibleBlockFallsBackToTheRows)
    {
        // The result refuses: asked again at every rowset, rows delivered.
        Open(NumberedRows(6));
        SQLINTEGER ids[2] = {};
        m_bindings->Bind(1, SQL_C_SLONG, ids, 0, nullptr);
        ASSERT_EQ(SQL_SUCCESS, Fetch(2));
        ASSERT_EQ(SQL_SUCCESS, Fetch(2));
        EXPECT_EQ(2u, m_result->m_askedForBlocks.size());
        EXPECT_EQ(0, m_result->m_bulkFetches);
        EXPECT_EQ(3, ids[0]);

        // A pair without a converter (an integer as C INTERVAL MINUTE TO
        // SECOND) is refused once before any row, not as 22015 for each.
        OpenWithBlocks({{Bytes(SQLINTEGER(5))}, {Bytes(SQLINTEGER(7))}}, {SQL_INTEGER});
        SQL_INTERVAL_STRUCT values[2] = {};
        m_bindings->Bind(1, SQL_C_INTERVAL_MINUTE_TO_SECOND, values, 0, nullptr);
        SQLUSMALLINT status[2] = {9, 9};
        try
        {
            Fetch(2, status);
            ADD_FAILURE() << "fetched";
        }
        catch (const Quarn::Support::ErrorException& e)
        {
            EXPECT_EQ(Quarn::Support::DIAG_RESTRICTED_DATA_TYPE_ATTR_VIOLATION, e.GetDiagState());
        }
        EXPECT_EQ(0, m_result->m_bulkFetches);
    }

    TEST_F(ForwardOnlyCursorTest, AnErrorOfALaterColumnOutweighsATruncationOnBothPaths)
    {
        // Row 2: column 1 is cut, column 2 holds no number.
        const std::vector<std::vector<Cell>> rows = {
            {Cell("ab"), Cell("1")}, {Cell("abcdef"), Cell("x")}, {Cell("cd"), Cell("3")}};
        for (const bool blocks : {false, true})
        {
            SCOPED_TRACE(blocks ? "block path" : "per-row path");
            if (blocks)
            {
                OpenWithBlocks(rows, {SQL_VARCHAR, SQL_VARCHAR});
            }
            else
            {
                Open(rows, {SQL_VARCHAR, SQL_VARCHAR});
            }
            char texts[3][4] = {};
            SQLLEN textLengths[3] = {};
            SQLINTEGER numbers[3] = {};
            m_bindings->Bind(1, SQL_C_CHAR, texts, 4, textLengths);
            m_bindings->Bind(2, SQL_C_SLONG, numbers, 0, nullptr);
            SQLUSMALLINT status[3] = {9, 9, 9};
            ASSERT_EQ(SQL_SUCCESS_WITH_INFO, Fetch(3, status));
            EXPECT_EQ(blocks ? 1 : 0, m_result->m_bulkFetches);
            EXPECT_EQ(SQL_ROW_SUCCESS, status[0]);
            EXPECT_EQ(SQL_ROW_ERROR, status[1]);
            EXPECT_EQ(SQL_ROW_SUCCESS, status[2]);
            EXPECT_STREQ("abc", texts[1]);
            EXPECT_EQ(6, textLengths[1]);
            EXPECT_EQ(3, numbers[2]);
            EXPECT_EQ("22018@2,2 01004@2,1", Posted());

            // Every row failing is an error.
            if (blocks)
            {
                OpenWithBlocks({{Cell("x")}, {Cell("y")}}, {SQL_VARCHAR});
            }
            else
            {
                Open({{Cell("x")}, {Cell("y")}}, {SQL_VARCHAR});
            }
            m_bindings->Bind(1, SQL_C_SLONG, numbers, 0, nullptr);
            EXPECT_EQ(SQL_ERROR, Fetch(2, status));
            EXPECT_EQ(SQL_ROW_ERROR, status[0]);
            EXPECT_EQ(SQL_ROW_ERROR, status[1]);
        }
    }

    TEST_F(ForwardOnlyCursorTest, BlockPathWarningsNullsAndIndicators)
    {
        OpenWithBlocks({{Bytes(1.5), Cell()}, {Bytes(2.0), Cell("b")}}, {SQL_DOUBLE, SQL_VARCHAR});
        SQLINTEGER numbers[2] = {};
        char texts[2][4] = {};
        SQLLEN lengths[2] = {77, 77};
        SQLLEN indicators[2] = {77, 77};
        m_bindings->Bind(1, SQL_C_SLONG, numbers, 0, nullptr);
        m_bindings->BindSeparately(2, SQL_C_CHAR, texts, 4, lengths, indicators);
        SQLUSMALLINT status[2] = {9, 9};
        ASSERT_EQ(SQL_SUCCESS_WITH_INFO, Fetch(2, status));
        EXPECT_EQ(1, m_result->m_bulkFetches);
        // 01S07 makes its row a row with info.
        EXPECT_EQ(SQL_ROW_SUCCESS_WITH_INFO, status[0]);
        EXPECT_EQ(SQL_ROW_SUCCESS, status[1]);
        EXPECT_EQ("01S07@1,1", Posted());
        // Separate buffers: a NULL has length 0 and indicator SQL_NULL_DATA,
        // a value indicator 0.
        EXPECT_EQ(0, lengths[0]);
        EXPECT_EQ(SQL_NULL_DATA, indicators[0]);
        EXPECT_EQ(1, lengths[1]);
        EXPECT_EQ(0, indicators[1]);

        // Without an indicator a NULL is 22002 for its row.
        OpenWithBlocks({{Cell("a")}, {Cell()}}, {SQL_VARCHAR});
        m_bindings->Bind(1, SQL_C_CHAR, texts, 4, nullptr);
        ASSERT_EQ(SQL_SUCCESS_WITH_INFO, Fetch(2, status));
        EXPECT_EQ(SQL_ROW_SUCCESS, status[0]);
        EXPECT_EQ(SQL_ROW_ERROR, status[1]);
        EXPECT_EQ("22002@2,1", Posted());
    }
}
