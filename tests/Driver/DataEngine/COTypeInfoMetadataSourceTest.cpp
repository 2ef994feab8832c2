// The rows of SQLGetTypeInfo: which Cassandra types appear under which SQL
// type for ODBC 3 and ODBC 2 applications, their sizes and subcodes.
#include "../DriverTestSupport.h"

#include "DSI/Core/IResult.h"
#include "DataEngine/Metadata/COTypeInfoMetadataSource.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <map>

namespace
{
    using namespace DriverTest;

    // One row as the tests compare it, copied into plain values so nothing depends on the source
    // once reading is over. Columns that no test looks at are left out.
    struct TypeInfoLine
    {
        quarn_int16 m_dataType;
        std::string m_name;
        quarn_int32 m_columnSize;
        quarn_int16 m_userDataType;
        // Keeps just the null state of the cell, since a null scale has no value to compare:
        // "double" expects true and "int" false.
        bool m_minimumScaleIsNull;
    };

    // Walks the source from start to end and keeps its row order, which matters because the tests
    // compare ordered lists of names. The last constructor argument is derived from OdbcVersion,
    // so the settings object alone decides between the ODBC 2 and ODBC 3 listings.
    std::vector<TypeInfoLine> ReadTypeInfo(const COConnectionSettings& in_settings)
    {
        InstallFactories();
        COTypeInfoMetadataSource source(&in_settings, {}, nullptr, in_settings.OdbcVersion >= 3);
        std::vector<TypeInfoLine> lines;
        // Move comes before the first read, so the source starts ahead of its first row. A source
        // without rows gives an empty vector.
        while (source.Move(Quarn::DSI::DSI_DIR_NEXT, 0))
        {
            // The cells are made anew for each row, so neither a value nor a null state can carry
            // over from the row before.
            TypedValue dataType(SQL_SMALLINT);
            TypedValue name(SQL_WVARCHAR, 128);
            TypedValue size(SQL_INTEGER);
            TypedValue user(SQL_SMALLINT);
            TypedValue minimumScale(SQL_SMALLINT);
            source.GetMetadata(Quarn::DSI::DSI_DATA_TYPE_COLUMN_TAG, dataType.m_data.Get(), 0, -1);
            source.GetMetadata(Quarn::DSI::DSI_TYPE_NAME_COLUMN_TAG, name.m_data.Get(), 0, -1);
            source.GetMetadata(Quarn::DSI::DSI_COLUMN_SIZE_COLUMN_TAG, size.m_data.Get(), 0, -1);
            source.GetMetadata(Quarn::DSI::DSI_USER_DATA_TYPE_COLUMN_TAG, user.m_data.Get(), 0, -1);
            source.GetMetadata(Quarn::DSI::DSI_MINIMUM_SCALE_COLUMN_TAG, minimumScale.m_data.Get(), 0, -1);
            lines.push_back({dataType.As<quarn_int16>(), quarn_wstring(name.m_data.Get()).GetAsAnsiString(ENC_UTF8),
                             size.As<quarn_int32>(), user.As<quarn_int16>(), minimumScale.m_data->IsNull()});
        }
        return lines;
    }

    // Filters by the exact SQL type and keeps the row order. Comparing the result with a literal
    // list therefore also catches a duplicate, an extra name or a changed order, and an empty
    // result means that no row has the type.
    std::vector<std::string> NamesOf(const std::vector<TypeInfoLine>& in_lines, quarn_int16 in_sqlType)
    {
        std::vector<std::string> names;
        for (const TypeInfoLine& line : in_lines)
        {
            if (line.m_dataType == in_sqlType)
            {
                names.push_back(line.m_name);
            }
        }
        return names;
    }

    // Finds the first row of that name. The reference points into in_lines, so it is valid only as
    // long as the caller's vector is left alone.
    const TypeInfoLine& Named(const std::vector<TypeInfoLine>& in_lines, const std::string& in_name)
    {
        for (const TypeInfoLine& line : in_lines)
        {
            if (line.m_name == in_name)
            {
                return line;
            }
        }
        // Static because a reference to it is returned. The explicit failure below is needed: a
        // missing "int" would otherwise pass, as its expected subcode 0 and non-null scale equal
        // the values here.
        static const TypeInfoLine s_none{0, "", 0, 0, false};
        ADD_FAILURE() << "no row " << in_name;
        return s_none;
    }
}

TEST(COTypeInfoMetadataSourceTest, Odbc3ListsTheUuidsAsGuids)
{
    COConnectionSettings settings;
    const std::vector<TypeInfoLine> lines = ReadTypeInfo(settings);
    EXPECT_EQ((std::vector<std::string>{"uuid", "timeuuid"}), NamesOf(lines, SQL_GUID));
    // Each type under the SQL type SQLColumns describes its columns with.
    EXPECT_EQ((std::vector<std::string>{"ascii", "inet", "text", "varchar", "list", "map", "set", "udt", "tuple"}),
              NamesOf(lines, SQL_VARCHAR));
    // With UseSqlWVarchar left at its default no row takes the wide type; text and varchar are in
    // the SQL_VARCHAR list above.
    EXPECT_TRUE(NamesOf(lines, SQL_WVARCHAR).empty());
    EXPECT_EQ((std::vector<std::string>{"blob"}), NamesOf(lines, SQL_VARBINARY));
    EXPECT_TRUE(NamesOf(lines, SQL_LONGVARBINARY).empty());
    EXPECT_EQ((std::vector<std::string>{"bigint", "counter"}), NamesOf(lines, SQL_BIGINT));
    EXPECT_EQ((std::vector<std::string>{"date"}), NamesOf(lines, SQL_TYPE_DATE));
    EXPECT_TRUE(NamesOf(lines, SQL_CHAR).empty());
    EXPECT_TRUE(NamesOf(lines, SQL_INTERVAL_DAY).empty());
    // The lists above name 2 + 9 + 1 + 2 + 1 = 15 rows, so ten more stand under other SQL types.
    // The total catches a row gained or lost among those.
    EXPECT_EQ(25u, lines.size());

    // Sizes are those of a column of the type: from the settings for text
    // and blobs, the address's and the fraction's own for the others; the
    // subcodes tell shared types apart.
    EXPECT_EQ(4000, Named(lines, "map").m_columnSize);
    EXPECT_EQ(4000, Named(lines, "ascii").m_columnSize);
    EXPECT_EQ(65, Named(lines, "inet").m_columnSize);
    EXPECT_EQ(4000, Named(lines, "blob").m_columnSize);
    // Eight characters for hh:mm:ss, one for the point and nine for the fraction make 18.
    EXPECT_EQ(18, Named(lines, "time").m_columnSize);
    // Whole milliseconds.
    EXPECT_EQ(23, Named(lines, "timestamp").m_columnSize);
    EXPECT_EQ(36, Named(lines, "uuid").m_columnSize);
    EXPECT_EQ(38, Named(lines, "decimal").m_columnSize);
    // Counter shares SQL_BIGINT with bigint, and timeuuid shares SQL_GUID with uuid, so an
    // application needs the subcode to tell them apart.
    EXPECT_EQ(5, Named(lines, "counter").m_userDataType);
    EXPECT_EQ(7, Named(lines, "timeuuid").m_userDataType);
    EXPECT_EQ(0, Named(lines, "int").m_userDataType);
    EXPECT_EQ(0, Named(lines, "boolean").m_userDataType);
    EXPECT_TRUE(Named(lines, "double").m_minimumScaleIsNull);
    EXPECT_FALSE(Named(lines, "int").m_minimumScaleIsNull);
}

TEST(COTypeInfoMetadataSourceTest, WideCharacterColumnsAreListedAsWideTypes)
{
    // With SQL_WVARCHAR columns the text types move with them; the
    // collections of the SQL mode stay SQL_VARCHAR as their columns do, and
    // take the wide type in the CQL mode.
    COConnectionSettings settings;
    settings.UseSqlWVarchar = true;
    std::vector<TypeInfoLine> lines = ReadTypeInfo(settings);
    EXPECT_EQ((std::vector<std::string>{"ascii", "inet", "list", "map", "set"}), NamesOf(lines, SQL_VARCHAR));
    EXPECT_EQ((std::vector<std::string>{"text", "varchar", "udt", "tuple"}), NamesOf(lines, SQL_WVARCHAR));
    // Just the mode changes between the two readings, so the lists show exactly what it moves:
    // list, map and set. The udt and tuple types are wide in both modes.
    settings.QueryMode = CO_QUERY_MODE_CQL;
    lines = ReadTypeInfo(settings);
    EXPECT_EQ((std::vector<std::string>{"ascii", "inet"}), NamesOf(lines, SQL_VARCHAR));
    EXPECT_EQ((std::vector<std::string>{"text", "varchar", "list", "map", "set", "udt", "tuple"}),
              NamesOf(lines, SQL_WVARCHAR));
}

TEST(COTypeInfoMetadataSourceTest, Odbc2ListsTheUuidsAsVarchar)
{
    COConnectionSettings settings;
    settings.OdbcVersion = 2;
    // Both lengths differ from the 4000 expected under default settings, and from each other, so a
    // size taken from the wrong setting shows up below.
    settings.StringColumnLength = 300;
    settings.BinaryColumnLength = 1000;
    const std::vector<TypeInfoLine> lines = ReadTypeInfo(settings);
    EXPECT_TRUE(NamesOf(lines, SQL_GUID).empty());
    EXPECT_EQ((std::vector<std::string>{"ascii", "inet", "uuid", "timeuuid", "text", "varchar", "list", "map", "set",
                                        "udt", "tuple"}),
              NamesOf(lines, SQL_VARCHAR));
    // ODBC 2 has its own codes for dates and timestamps: SQL_DATE is 9 where ODBC 3 has
    // SQL_TYPE_DATE, 91.
    EXPECT_EQ((std::vector<std::string>{"date"}), NamesOf(lines, SQL_DATE));
    EXPECT_EQ((std::vector<std::string>{"timestamp"}), NamesOf(lines, SQL_TIMESTAMP));
    // As a character type the uuid keeps a width of its own, 38, and does not follow
    // StringColumnLength, which is 300 here.
    EXPECT_EQ(38, Named(lines, "uuid").m_columnSize);
    EXPECT_EQ(300, Named(lines, "text").m_columnSize);
    EXPECT_EQ(300, Named(lines, "ascii").m_columnSize);
    EXPECT_EQ(1000, Named(lines, "blob").m_columnSize);
    EXPECT_EQ(6, Named(lines, "uuid").m_userDataType);
}
