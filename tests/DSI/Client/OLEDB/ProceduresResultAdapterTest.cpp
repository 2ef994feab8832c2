// The procedures rowset: PROCEDURE_TYPE counts from 1, NULL stays NULL, the
// other values and the column list are the wrapped result's.
#include "DSI/Client/OLEDB/ProceduresResultAdapter.h"
#include "SchemaAdapterTestSupport.h"

namespace QuarnProceduresResultAdapterTest
{
    using namespace QuarnOleDbTest;

    class ProceduresResultAdapterTest : public SchemaAdapterTest
    {
    };

    TEST_F(ProceduresResultAdapterTest, ProcedureTypesCountFromOne)
    {
        // Catalog value and expected value: 0 becomes 1, 1 becomes 2 and 2 becomes 3. NULL must
        // stay NULL, which Retrieve shows as -1, and not be counted up as if it were 0.
        const std::vector<std::pair<Cell, quarn_int64>> types = {
            { Int(0), 1 }, { Int(1), 2 }, { Int(2), 3 }, { Null(), -1 }
        };
        const size_t columns = Kind3Shape(DSI_MDT_PROCEDURES).size();
        std::vector<CellRow> rows;
        for (const auto& type : types)
        {
            rows.push_back(RowOf(columns, { { 3, type.first }, { 2, Text(u"refresh") } }));
        }
        AutoPtr<IResult> wrapped = MakeResult(DSI_MDT_PROCEDURES, rows);
        // Taken before the result is moved into the adapter, since wrapped no longer holds it
        // afterwards. The pointer stays usable because the adapter keeps the result alive.
        IColumns* wrappedColumns = wrapped->GetSelectColumns();
        AutoPtr<IResult> adapter = SchemaResultAdapter::WrapMetadataResult(DSI_MDT_PROCEDURES, {}, std::move(wrapped));
        // Compares addresses, not contents: the adapter has to hand out the very same column list,
        // not an equal copy.
        EXPECT_EQ(wrappedColumns, adapter->GetSelectColumns());

        for (const auto& type : types)
        {
            ASSERT_TRUE(adapter->Move(DSI_DIR_NEXT, 0));
            EXPECT_EQ(type.second, Retrieve(*adapter, 3));
            EXPECT_EQ("refresh", RetrieveText(*adapter, 2));
        }
        EXPECT_FALSE(adapter->Move(DSI_DIR_NEXT, 0));
    }
}
