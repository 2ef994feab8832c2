// The catalog-only and schema-only sources of SQLTables.
#include <gtest/gtest.h>

#include "Core/DSNameListMetadataSource.h"
#include "DriverSupportTestObjects.h"
#include "DSI/Client/DSIMetadataTypes.h"
#include "DSI/Core/IResult.h"

#include <sql.h>
#include <sqlext.h>
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace QuarnDriverSupportTest
{
    using namespace Quarn::DSI;
    using namespace Quarn::Support;

    // Checks two metadata sources that serve bare name lists, one with a single catalog and one
    // with several schemas, by walking them with a cursor. The fixture owns one reusable UTF-16
    // data object, and Rows moves a source to its end while collecting one column as UTF-8 text. A
    // source that has been walked must have CloseCursor called before it gives its rows again.
    class DSNameListMetadataSourceTest : public ::testing::Test
    {
    protected:
        // The comma expression sets the startup encodings before the first factory is built. The
        // rest follows declaration order: the metadata comes from its factory, then the data
        // object from that metadata, so reordering the fields would break this.
        DSNameListMetadataSourceTest()
            : m_metaFactory((QuarnDsiCoreTest::SetStartupEncodings(), ENC_UTF8), ENC_UTF16_LE),
              m_meta(m_metaFactory.CreateNewSqlTypeMetadata(SQL_WVARCHAR)),
              m_data(m_dataFactory.CreateNewSqlData(m_meta.Get()))
        {
        }

        /// Every row's value of the column, "<none>" where the source answers false without data.
        std::vector<std::string> Rows(DSIMetadataSource& io_source, quarn_int32 in_tag)
        {
            std::vector<std::string> rows;
            while (io_source.Move(DSI_DIR_NEXT, 0))
            {
                // Nulling the shared object first keeps the previous row's value from showing up
                // as this row's when the source writes nothing.
                m_data->SetNull(true);
                io_source.GetMetadata(in_tag, m_data.Get(), 0, -1);
                rows.push_back(m_data->IsNull() ? "<none>"
                                                : N(quarn_wstring(m_data->GetBuffer(),
                                                                  static_cast<quarn_int32>(m_data->GetLength()),
                                                                  ENC_UTF16_LE)));
            }
            return rows;
        }

        SqlTypeMetadataFactory m_metaFactory;
        SqlDataFactory m_dataFactory;
        Quarn::Support::AutoPtr<SqlTypeMetadata> m_meta;
        AutoPtr<SqlData> m_data;
    };

    TEST_F(DSNameListMetadataSourceTest, TheCatalogSourceHasOneRow)
    {
        DSCatalogOnlyMetadataSource source(DSIMetadataRestrictions(), W("Cassandra"));
        EXPECT_EQ(std::vector<std::string>{"Cassandra"}, Rows(source, DSI_CATALOG_NAME_COLUMN_TAG));
        // Rows has already used up the single row, and a further Move still answers false instead
        // of starting over.
        EXPECT_FALSE(source.Move(DSI_DIR_NEXT, 0));
        source.CloseCursor();
        ASSERT_TRUE(source.Move(DSI_DIR_NEXT, 0));
        EXPECT_FALSE(source.GetMetadata(DSI_SCHEMA_NAME_COLUMN_TAG, m_data.Get(), 0, -1));
    }

    TEST_F(DSNameListMetadataSourceTest, TheSchemaSourceListsItsNames)
    {
        DSSchemaOnlyMetadataSource source(DSIMetadataRestrictions(), {W("ks1"), W("system"), W("ks_ä")});
        EXPECT_EQ((std::vector<std::string>{"ks1", "system", "ks_ä"}), Rows(source, DSI_SCHEMA_NAME_COLUMN_TAG));
        source.CloseCursor();
        ASSERT_TRUE(source.Move(DSI_DIR_NEXT, 0));
        EXPECT_FALSE(source.GetMetadata(DSI_CATALOG_NAME_COLUMN_TAG, m_data.Get(), 0, -1));
        // A piece of the value, then the rest.
        EXPECT_TRUE(source.GetMetadata(DSI_SCHEMA_NAME_COLUMN_TAG, m_data.Get(), 0, 2));
        EXPECT_FALSE(source.GetMetadata(DSI_SCHEMA_NAME_COLUMN_TAG, m_data.Get(), 2, 100));

        DSSchemaOnlyMetadataSource empty(DSIMetadataRestrictions(), {});
        // With no names the first Move already fails, and reading without a current row answers
        // false.
        EXPECT_FALSE(empty.Move(DSI_DIR_NEXT, 0));
        EXPECT_FALSE(empty.GetMetadata(DSI_SCHEMA_NAME_COLUMN_TAG, m_data.Get(), 0, -1));
    }
}
