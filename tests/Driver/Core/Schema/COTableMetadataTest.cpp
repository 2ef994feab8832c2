// The table record: columns replaced in place by name, out-of-range reads,
// copies that own their columns, and names.
#include "Core/Schema/COTableMetadata.h"

#include <gtest/gtest.h>

namespace
{
    using namespace Quarn::ZizedovirIROZ;

    // Builds small column records and checks how COTableMetadata keeps them: a list in order of
    // first insertion, with a map from name to position beside it. The tests add columns, read
    // them back by index, and change a copy to see that the source stays as it was.
    COColumnMetadata Column(const char* in_name, int in_sqlType)
    {
        COColumnMetadata column;
        column.m_name = in_name;
        column.m_sqlType = in_sqlType;
        return column;
    }

    TEST(COTableMetadataTest, ColumnsOfTheSameNameAreReplacedInPlace)
    {
        COTableMetadata table;
        table.AddOrReplaceColumn(Column("id", 4));
        table.AddOrReplaceColumn(Column("name", 12));
        table.AddOrReplaceColumn(Column("id", -5));
        ASSERT_EQ(2u, table.GetColumnCount());
        EXPECT_EQ("id", table.GetColumn(0).m_name);
        EXPECT_EQ(-5, table.GetColumn(0).m_sqlType);
        EXPECT_EQ("name", table.GetColumn(1).m_name);
        // Replacing id must not move name: had id been removed and appended again, name would now
        // be at 0.
        EXPECT_EQ(1u, table.m_columnPositions.at("name"));

        // With two columns, index 2 is one past the end and yields a default record instead of
        // failing.
        const COColumnMetadata beyond = table.GetColumn(2);
        EXPECT_TRUE(beyond.m_name.empty());
        EXPECT_EQ(0, beyond.m_sqlType);
        EXPECT_EQ(65535, beyond.m_sourceValueType);
    }

    TEST(COTableMetadataTest, CopiesOwnTheirColumnsAndNames)
    {
        COTableMetadata table;
        table.SetSchemaNames("sales");
        table.SetTableNames("orders");
        // Must follow SetTableNames, which sets both the source name and the table name; this call
        // changes only the latter.
        table.SetTableName("orders_vt_items");
        table.AddOrReplaceColumn(Column("id", 4));
        COTableMetadata copy = table;
        copy.AddOrReplaceColumn(Column("extra", 12));
        EXPECT_EQ(1u, table.GetColumnCount());
        EXPECT_EQ(2u, copy.GetColumnCount());
        EXPECT_EQ("orders_vt_items", copy.GetTableName());
        EXPECT_EQ("orders", copy.GetSourceTableName());
        EXPECT_EQ("sales", copy.GetSchemaName());
        EXPECT_EQ("sales", copy.GetSourceSchemaName());

        COTableMap map;
        map["Sales.Orders"] = table;
        // Keys that differ only in case are separate entries.
        map["sales.orders"] = copy;
        EXPECT_EQ(2u, map.size());
    }
}
