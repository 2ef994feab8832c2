// The catalog output column: what it keeps besides its metadata, the
// replacement of either metadata object, and the metadata it never lets go of.
#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include "Support/Exceptions/SupportException.h"
#include "CatalogColumnTestObjects.h"

namespace QuarnDsiCatalogColumnTest
{
    // A column built from INTEGER type metadata, fresh column metadata, a tag and a value kind is
    // checked for what it reports back and for what a replacement changes. The column takes both
    // metadata objects through AutoPtr, so the tests note raw addresses first and compare them
    // with what the getters return afterwards. Those addresses are for comparison only, because a
    // successful replacement can leave an old one pointing at a freed object.
    class DSIOutputMetadataColumnTest : public CatalogColumnTest
    {
    protected:
        AutoPtr<SqlTypeMetadata> Type(quarn_int16 in_sqlType)
        {
            return AutoPtr<SqlTypeMetadata>(
                m_connection.GetSqlTypeMetadataFactory()->CreateNewSqlTypeMetadata(in_sqlType));
        }

        AutoPtr<DSIOutputMetadataColumn> Column()
        {
            return AutoPtr<DSIOutputMetadataColumn>(new DSIOutputMetadataColumn(
                Type(SQL_INTEGER), AutoPtr<DSIColumnMetadata>(new DSIColumnMetadata()), DSI_CARDINALITY_COLUMN_TAG,
                DSI_VALUE_ALWAYS_NULL));
        }
    };

    TEST_F(DSIOutputMetadataColumnTest, KeepsItsTagAndValueKind)
    {
        AutoPtr<DSIOutputMetadataColumn> column = Column();
        EXPECT_EQ(DSI_CARDINALITY_COLUMN_TAG, column->GetColumnTag());
        EXPECT_EQ(DSI_VALUE_ALWAYS_NULL, column->GetValueKind());
        EXPECT_EQ(SQL_INTEGER, column->GetMetadata()->GetSqlType());
    }

    TEST_F(DSIOutputMetadataColumnTest, ReplacesOnlyTheMetadataItIsGiven)
    {
        AutoPtr<DSIOutputMetadataColumn> column = Column();
        SqlTypeMetadata* originalType = column->GetMetadata();
        DSIColumnMetadata* originalColumn = column->GetColumnMetadata();

        // The column was declared earlier and so outlives this counter. The counted object must
        // therefore be gone before the test ends, which the last replacement below sees to.
        int deletions = 0;
        AutoPtr<DSIColumnMetadata> newColumn(new CountedColumnMetadata(&deletions));
        // Noted before the move, since newColumn no longer holds the object after the call.
        DSIColumnMetadata* newColumnAddress = newColumn.Get();
        // An empty pointer means "keep what you have" for that half, so only the column metadata
        // changes here.
        column->ReplaceMetadata(AutoPtr<SqlTypeMetadata>(), std::move(newColumn));
        EXPECT_EQ(originalType, column->GetMetadata());
        EXPECT_EQ(newColumnAddress, column->GetColumnMetadata());
        EXPECT_NE(originalColumn, column->GetColumnMetadata());

        AutoPtr<SqlTypeMetadata> newType = Type(SQL_WCHAR);
        SqlTypeMetadata* newTypeAddress = newType.Get();
        column->ReplaceMetadata(std::move(newType), AutoPtr<DSIColumnMetadata>());
        EXPECT_EQ(newTypeAddress, column->GetMetadata());
        EXPECT_EQ(newColumnAddress, column->GetColumnMetadata());

        // With both halves empty the call is accepted and changes nothing, so the counted object
        // is still alive.
        column->ReplaceMetadata(AutoPtr<SqlTypeMetadata>(), AutoPtr<DSIColumnMetadata>());
        EXPECT_EQ(newTypeAddress, column->GetMetadata());
        EXPECT_EQ(0, deletions);

        // A second replacement frees the first.
        column->ReplaceMetadata(AutoPtr<SqlTypeMetadata>(), AutoPtr<DSIColumnMetadata>(new DSIColumnMetadata()));
        EXPECT_EQ(1, deletions);
    }

    TEST_F(DSIOutputMetadataColumnTest, RefusesColumnMetadataWithoutACollation)
    {
        AutoPtr<DSIOutputMetadataColumn> column = Column();
        SqlTypeMetadata* originalType = column->GetMetadata();
        DSIColumnMetadata* originalColumn = column->GetColumnMetadata();

        AutoPtr<DSIColumnMetadata> noCollation(new DSIColumnMetadata());
        // The collation is the one thing taken away. Column metadata left as constructed is
        // accepted in the tests above.
        noCollation->m_collation = SharedPtr<ICollation>();
        // The type half is valid on purpose: if it were stored before the column half was checked,
        // the address comparison below would show it.
        EXPECT_THROW(column->ReplaceMetadata(Type(SQL_WCHAR), std::move(noCollation)), InvalidArgumentException);

        // Neither half of the refused call was applied.
        EXPECT_EQ(originalType, column->GetMetadata());
        EXPECT_EQ(originalColumn, column->GetColumnMetadata());
        EXPECT_NE(nullptr, column->GetCollation().Get());
    }

    TEST_F(DSIOutputMetadataColumnTest, NullMetadataAtConstructionIsAnInternalFault)
    {
        // Each death check passes one empty pointer beside one valid object, so the expected
        // message tells which of the two arguments was caught.
        EXPECT_DEATH(DSIOutputMetadataColumn(AutoPtr<SqlTypeMetadata>(),
                                             AutoPtr<DSIColumnMetadata>(new DSIColumnMetadata()),
                                             DSI_TABLE_NAME_COLUMN_TAG, DSI_VALUE_FROM_SOURCE),
                     "Assertion Failed: in_metadata");
        EXPECT_DEATH(DSIOutputMetadataColumn(Type(SQL_WVARCHAR), AutoPtr<DSIColumnMetadata>(),
                                             DSI_TABLE_NAME_COLUMN_TAG, DSI_VALUE_FROM_SOURCE),
                     "Assertion Failed: in_columnMetadata");
    }
}
