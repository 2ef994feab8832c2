// The adapters' shared behaviour: the choice of adapter per metadata table,
// what reaches the wrapped result unchanged (cursor, flags, counts, pieces
// of a value), the refused bulk fetch, and the ownership of the result.
#include <typeinfo>

#include "DSI/Client/OLEDB/ColumnPrivilegesResultAdapter.h"
#include "DSI/Client/OLEDB/ColumnsResultAdapter.h"
#include "DSI/Client/OLEDB/ForeignKeysResultAdapter.h"
#include "DSI/Client/OLEDB/PrimaryKeysResultAdapter.h"
#include "DSI/Client/OLEDB/ProcedureColumnsResultAdapter.h"
#include "DSI/Client/OLEDB/ProceduresResultAdapter.h"
#include "DSI/Client/OLEDB/ProviderTypesResultAdapter.h"
#include "DSI/Client/OLEDB/TablePrivilegesResultAdapter.h"
#include "Support/Exceptions/SupportException.h"
#include "SchemaAdapterTestSupport.h"

namespace QuarnSchemaResultAdapterTest
{
    using namespace QuarnOleDbTest;

    // Adds no state of its own. TEST_F takes the suite name from this class, and the tests reach
    // the base fixture's helpers through it.
    class SchemaResultAdapterTest : public SchemaAdapterTest
    {
    };

    // Compares identity and dynamic type, not contents: a table without an adapter must give back
    // the very pointer that went in, and an adapted one a new object of exactly the expected
    // class.
    TEST_F(SchemaResultAdapterTest, EachAdaptedTableGetsItsAdapterAndEveryOtherTableItsResult)
    {
        // Keyed by int so that ids with no enumerator can be looked up too. The values are
        // pointers because std::type_info cannot be copied.
        const std::map<int, const std::type_info*> adapters = {
            { DSI_MDT_TABLE_PRIVILEGES, &typeid(TablePrivilegesResultAdapter) },
            { DSI_MDT_COLUMNS, &typeid(ColumnsResultAdapter) },
            { DSI_MDT_COLUMN_PRIVILEGES, &typeid(ColumnPrivilegesResultAdapter) },
            { DSI_MDT_FOREIGN_KEYS, &typeid(ForeignKeysResultAdapter) },
            { DSI_MDT_PRIMARY_KEYS, &typeid(PrimaryKeysResultAdapter) },
            { DSI_MDT_PROCEDURES, &typeid(ProceduresResultAdapter) },
            { DSI_MDT_PROCEDURE_COLUMNS, &typeid(ProcedureColumnsResultAdapter) },
            { DSI_MDT_TYPE_INFO, &typeid(ProviderTypesResultAdapter) },
        };
        // The walk covers 24 ids, beginning with the invalid -1. An id that is not a key of the
        // map above is expected to pass through, so a new adapter needs an entry there or this
        // loop fails.
        for (int id = -1; id <= 22; ++id)
        {
            SCOPED_TRACE(id);
            const DSIMetadataTableId tableId = static_cast<DSIMetadataTableId>(id);
            AutoPtr<IResult> result = MakeResult(tableId, {});
            // Taken before the move, which empties the AutoPtr. The raw pointer stays usable below
            // only because the object behind shown keeps the result alive.
            IResult* wrapped = result.Get();
            AutoPtr<IResult> shown = SchemaResultAdapter::WrapMetadataResult(tableId, {}, std::move(result));
            const auto adapter = adapters.find(id);
            if (adapter == adapters.end())
            {
                EXPECT_EQ(wrapped, shown.Get());
            }
            else
            {
                ASSERT_NE(wrapped, shown.Get());
                // typeid applied to a reference to a polymorphic class gives the type of the
                // object behind it; applied to the pointer it would give IResult* for each
                // adapter.
                const IResult& shownResult = *shown.Get();
                EXPECT_EQ(*adapter->second, typeid(shownResult));
                // Ready for use: its columns are there.
                EXPECT_EQ(wrapped->GetSelectColumns()->GetColumnCount(), shown->GetSelectColumns()->GetColumnCount());
            }
        }
        // A null result stays null even for a table that has an adapter, so callers can test the
        // answer with IsNull and never meet an adapter around nothing.
        EXPECT_TRUE(SchemaResultAdapter::WrapMetadataResult(DSI_MDT_COLUMNS, {}, AutoPtr<IResult>()).IsNull());
    }

    // The first restriction is the OLE DB type, the second the best-match flag; both are found by
    // position, and the row count shows how many rows survive them.
    TEST_F(SchemaResultAdapterTest, TheProviderTypesTakeTheirRestrictionsFromTheRequest)
    {
        // Two OLE DB types, each with its best match and one other row.
        const size_t columns = Kind3Shape(DSI_MDT_TYPE_INFO).size();
        // Only cell 1, the type number, is filled. Rows 12 and 1 together form type 129 and the
        // two rows of 4 form type 3, which is why either type alone leaves two rows.
        const std::vector<CellRow> rows = {
            RowOf(columns, { { 1, Int(12) } }), RowOf(columns, { { 1, Int(1) } }),
            RowOf(columns, { { 1, Int(4) } }), RowOf(columns, { { 1, Int(4) } }),
        };
        struct Case
        {
            std::vector<Variant> m_restrictions;
            quarn_uint64 m_rowCount;
        };
        // An absent restriction and a null Variant both let every row through. Restrictions
        // combine: 129 leaves two rows, and adding true or false leaves one of them. Numbers and
        // text are both accepted, as 129 and "3" or 1 and "true" show, and a type with no rows
        // gives the count 0, not an error.
        const std::vector<Case> cases = {
            { {}, 4 },
            { { Variant(), Variant() }, 4 },
            { { Variant(quarn_uint16(129)) }, 2 },
            { { Variant(u"3"), Variant() }, 2 },
            { { Variant(quarn_uint16(129)), Variant(u"true") }, 1 },
            { { Variant(quarn_uint16(129)), Variant(u"false") }, 1 },
            { { Variant(), Variant(u"false") }, 2 },
            { { Variant(), Variant(quarn_uint16(1)) }, 2 },
            { { Variant(quarn_uint16(130)) }, 0 },
        };
        for (size_t i = 0; i < cases.size(); ++i)
        {
            SCOPED_TRACE(i);
            // The result is made anew in each round because wrapping takes ownership of it.
            AutoPtr<IResult> shown = SchemaResultAdapter::WrapMetadataResult(DSI_MDT_TYPE_INFO, cases[i].m_restrictions,
                                                                             MakeResult(DSI_MDT_TYPE_INFO, rows));
            // No case expects 99, so a call that reports success without writing the count is
            // noticed.
            quarn_uint64 count = 99;
            EXPECT_TRUE(shown->TryGetRowCount(count));
            EXPECT_EQ(cases[i].m_rowCount, count);
        }
    }

    TEST_F(SchemaResultAdapterTest, WhatTheAdapterDoesNotChangeReachesTheWrappedResult)
    {
        const size_t columns = Kind3Shape(DSI_MDT_PRIMARY_KEYS).size();
        AutoPtr<IResult> adapter = SchemaResultAdapter::WrapMetadataResult(
            DSI_MDT_PRIMARY_KEYS, {},
            MakeResult(DSI_MDT_PRIMARY_KEYS, { RowOf(columns, { { 2, Text(u"orders") } }) }));

        adapter->SetCursorType(DSI_FORWARD_ONLY);
        EXPECT_EQ((std::vector<quarn_int32>{ DSI_FORWARD_ONLY }), m_log.m_cursorTypes);
        adapter->SetFetchRowsetSize(10);
        EXPECT_EQ(1, m_log.m_rowsetSizes);
        EXPECT_TRUE(adapter->SetDataNeeded(2, true));
        // The flag belongs to one column: setting it for column 2 leaves column 3 unset.
        EXPECT_TRUE(adapter->GetDataNeeded(2));
        EXPECT_FALSE(adapter->GetDataNeeded(3));
        EXPECT_EQ(RESULT_SET, adapter->GetResultType());
        EXPECT_TRUE(adapter->HasRowCount());
        quarn_uint64 count = 0;
        EXPECT_TRUE(adapter->TryGetRowCount(count));
        EXPECT_EQ(1u, count);
        EXPECT_FALSE(adapter->IsBulkFetchSupported({0}));
        adapter->MarkCell(nullptr);
        EXPECT_EQ(1, m_log.m_markCells);

        // ASSERT, because the retrievals below need a current row.
        ASSERT_TRUE(adapter->Move(DSI_DIR_NEXT, 0));
        EXPECT_EQ(1, m_log.m_moves);

        // A text value comes in pieces exactly as the wrapped result gives them.
        AutoPtr<SqlData> piece = MakeOutput(*adapter, 2);
        // Offset and limit count bytes. Four bytes hold the two UTF-16 units of "or", and true
        // says that more follows; reading on from byte 4 yields "ders" and false, as nothing is
        // left.
        EXPECT_TRUE(adapter->RetrieveData(2, piece.Get(), quarn_signed_native(0), 4));
        EXPECT_EQ("or", quarn_wstring(piece.Get()).GetAsAnsiString(ENC_UTF8));
        EXPECT_FALSE(adapter->RetrieveData(2, piece.Get(), quarn_signed_native(4), RETRIEVE_WHOLE));
        EXPECT_EQ("ders", quarn_wstring(piece.Get()).GetAsAnsiString(ENC_UTF8));
        // The type of the offset picks the overload: the signed one above tells whether more is
        // left, the unsigned one returns a number. Six bytes are half of the twelve in "orders",
        // and the answer is the no-total marker. Column 0, given no value in the row, answers 0.
        EXPECT_EQ(DSI_RETRIEVE_NO_TOTAL, adapter->RetrieveData(2, piece.Get(), quarn_uint64(0), 6));
        EXPECT_EQ(0, adapter->RetrieveData(0, piece.Get(), quarn_uint64(0), 6));

        EXPECT_FALSE(adapter->Move(DSI_DIR_NEXT, 0));
        adapter->CloseCursor();
        EXPECT_EQ(1, m_log.m_closes);

        try
        {
            // The failure line runs only if nothing is thrown; an exception of another type leaves
            // the try block and fails the test as well.
            adapter->BulkFetch(10, nullptr);
            ADD_FAILURE() << "bulk fetch accepted";
        }
        catch (const InvalidOperationException& e)
        {
            ASSERT_FALSE(e.GetParameterTexts().empty());
            EXPECT_EQ("FuncNotSupported", QuarnDsiCoreTest::N(e.GetParameterTexts()[0]));
        }

        // Closing the cursor must not destroy the wrapped result. Only the end of the adapter,
        // which owns it, does.
        EXPECT_FALSE(m_log.m_destroyed);
        adapter.Reset();
        EXPECT_TRUE(m_log.m_destroyed);
    }

    TEST_F(SchemaResultAdapterTest, ANewResultReplacesTheOldOneAndAFailedOneLeavesTheAdapterAsItWas)
    {
        // Declared before the logs, the adapter is destroyed after them. By then it has to hold a
        // result that reports to the fixture's m_log, since a fake marks its log when it is
        // destroyed.
        PrimaryKeysResultAdapter adapter;
        FakeLog firstLog;
        adapter.SetResult(AutoPtr<IResult>(new FakeResult(Kind3Shape(DSI_MDT_PRIMARY_KEYS), {}, &firstLog)));
        IColumns* firstColumns = adapter.GetSelectColumns();

        // Too few columns for the rowset: the ORDINAL column cannot be replaced.
        FakeLog shortLog;
        // A failing call still consumes its argument, so the short result is destroyed, while the
        // first result and even its column object stay in place. New columns therefore have to be
        // complete before the old result is given up.
        EXPECT_THROW(adapter.SetResult(AutoPtr<IResult>(new FakeResult({ { T_WVARCHAR } }, {}, &shortLog))),
                     BadColumnException);
        EXPECT_TRUE(shortLog.m_destroyed);
        EXPECT_FALSE(firstLog.m_destroyed);
        EXPECT_EQ(firstColumns, adapter.GetSelectColumns());

        adapter.SetResult(MakeResult(DSI_MDT_PRIMARY_KEYS, {}));
        EXPECT_TRUE(firstLog.m_destroyed);
        EXPECT_FALSE(m_log.m_destroyed);
        EXPECT_EQ(8, adapter.GetSelectColumns()->GetColumnCount());
    }
}
