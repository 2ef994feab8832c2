// The adapters' column list: replacements answer for their positions, the
// wrapped list for the others and for the count; replacements are owned and
// replaced, never installed beyond the wrapped list, and only they are logged.
#include "DSI/Core/DSIException.h"
#include "DSI/Client/OLEDB/ColumnsMetadataAdapter.h"
#include "SchemaAdapterTestSupport.h"

namespace QuarnColumnsMetadataAdapterTest
{
    using namespace QuarnOleDbTest;

    /// A replacement that tells when it is deleted.
    class WatchedColumn : public DSIResultSetColumn
    {
    public:
        // The metadata is cloned because the model is owned by the parameter and goes away with
        // it, while this column lives on in the adapter.
        WatchedColumn(AutoPtr<DSIColumn> in_model, bool* out_deleted) :
            DSIResultSetColumn(AutoPtr<SqlTypeMetadata>(in_model->GetMetadata()->Clone()),
                               AutoPtr<DSIColumnMetadata>(in_model->GetColumnMetadata()->Clone())),
            m_deleted(out_deleted)
        {
        }
        // Writes through a borrowed pointer, so the flag has to outlive the column.
        ~WatchedColumn() override { *m_deleted = true; }

    private:
        bool* m_deleted;
    };

    class ColumnsMetadataAdapterTest : public SchemaAdapterTest
    {
    };

    TEST_F(ColumnsMetadataAdapterTest, ReplacementsAnswerForTheirPositionsAndTheWrappedListForTheRest)
    {
        AutoPtr<IResult> wrapped = MakeResult({ { T_WVARCHAR }, { T_SMALLINT }, { T_WVARCHAR } }, {});
        // Borrowed from the result, which therefore has to stay alive as long as the adapter that
        // wraps the list.
        IColumns* wrappedColumns = wrapped->GetSelectColumns();
        ColumnsMetadataAdapter columns(wrappedColumns);
        // SQL type 5 together with true for unsigned is what yields TDW_SQL_USMALLINT below, and
        // the final 0 comes back from IsNullable().
        columns.ReplaceColumn(1, u"DATA_TYPE", 5, true, 0);

        EXPECT_EQ(3, columns.GetColumnCount());
        // Pointers are compared, so the adapter has to hand out the wrapped list's own column
        // objects and not copies.
        EXPECT_EQ(wrappedColumns->GetColumn(0), columns.GetColumn(0));
        EXPECT_EQ(wrappedColumns->GetColumn(2), columns.GetColumn(2));
        DSIColumn* replaced = columns.GetColumn(1);
        EXPECT_NE(wrappedColumns->GetColumn(1), replaced);

        quarn_wstring text;
        replaced->GetName(text);
        EXPECT_EQ("DATA_TYPE", QuarnDsiCoreTest::N(text));
        replaced->GetLabel(text);
        EXPECT_EQ("DATA_TYPE", QuarnDsiCoreTest::N(text));
        EXPECT_EQ(TDW_SQL_USMALLINT, replaced->GetMetadata()->GetTDWType());
        EXPECT_EQ(0, replaced->IsNullable());
        EXPECT_FALSE(replaced->IsUnnamed());
        EXPECT_FALSE(replaced->IsAutoUnique());
        EXPECT_FALSE(replaced->IsCaseSensitive());
        EXPECT_EQ(0, replaced->GetSearchable());
        EXPECT_EQ(0, replaced->GetUpdatable());

        // Beyond the wrapped list there is nothing to replace.
        EXPECT_THROW(columns.ReplaceColumn(3, u"EXTRA", 4, false, 1), BadColumnException);
        EXPECT_THROW(columns.GetColumn(3), BadColumnException);
        EXPECT_EQ(3, columns.GetColumnCount());
    }

    TEST_F(ColumnsMetadataAdapterTest, AReplacementIsOwnedUntilReplacedOrTheListGoes)
    {
        AutoPtr<IResult> wrapped = MakeResult({ { T_WVARCHAR }, { T_SMALLINT } }, {});
        // Both flags are declared outside the inner block because the columns write to them when
        // that block ends.
        bool firstDeleted = false;
        bool secondDeleted = false;
        {
            ColumnsMetadataAdapter columns(wrapped->GetSelectColumns());
            columns.SetColumn(1, AutoPtr<DSIColumn>(new WatchedColumn(
                                     ColumnsMetadataAdapter::MakeColumn(u"FIRST", 4, false, 1), &firstDeleted)));
            // Installing a second column at the same position deletes the first at once, not when
            // the adapter ends.
            columns.SetColumn(1, AutoPtr<DSIColumn>(new WatchedColumn(
                                     ColumnsMetadataAdapter::MakeColumn(u"SECOND", 4, false, 1), &secondDeleted)));
            EXPECT_TRUE(firstDeleted);
            EXPECT_FALSE(secondDeleted);
            quarn_wstring name;
            columns.GetColumn(1)->GetName(name);
            EXPECT_EQ("SECOND", QuarnDsiCoreTest::N(name));
        }
        EXPECT_TRUE(secondDeleted);
        // The adapter is gone by now but the wrapped result is not: the adapter owns its
        // replacements and only borrows the list.
        EXPECT_FALSE(m_log.m_destroyed);
    }

    TEST_F(ColumnsMetadataAdapterTest, OnlyReplacementsAreLoggedInPositionOrder)
    {
        AutoPtr<IResult> wrapped = MakeResult({ { T_WVARCHAR }, { T_SMALLINT }, { T_WVARCHAR }, { T_INTEGER } }, {});
        ColumnsMetadataAdapter columns(wrapped->GetSelectColumns());
        // Position 3 is replaced before position 1, so the expected "FIRST", "LAST" proves that
        // logging follows positions and not the order of the calls. Positions 0 and 2 must add no
        // name.
        columns.ReplaceColumn(3, u"LAST", 4, true, 1);
        columns.ReplaceColumn(1, u"FIRST", 5, true, 0);

        QuarnDsiCoreTest::LineLogger log;
        columns.LogColumns(&log);
        std::vector<std::string> names;
        for (const std::string& line : log.Lines("TRACE"))
        {
            if (0 == line.find("\tName: "))
            {
                // The prefix is seven characters long, a tab, "Name:" and a blank, so the rest of
                // the line is the column's name.
                names.push_back(line.substr(7));
            }
        }
        EXPECT_EQ((std::vector<std::string>{ "FIRST", "LAST" }), names);
        EXPECT_DEATH(columns.LogColumns(nullptr), "Assertion Failed: in_log");
    }
}
