// The type-information base: the walk over its SQL types, rows that are
// skipped or repeated, standard values and the columns it refuses.
#include "SQLEngine/DSIExt/DSIExtTypeInfoMetadataSource.h"

#include "DSI/Core/IResult.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SupportSingletonFactory.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
    using namespace Quarn::SQLEngine;
    using namespace Quarn::Support;

    // The factories are held once per process. Each test calls this first, and an instance that is
    // already there is left alone, so the tests run in any order or singly.
    void InstallTypeInfoFactories()
    {
        SupportSingletonFactory factories;
        if (!SingletonWrapperT<SqlDataFactory>::HasInstance())
        {
            SingletonWrapperT<SqlDataFactory>::SetInstance(factories.CreateSqlDataFactory());
        }
        if (!SingletonWrapperT<SqlTypeMetadataFactory>::HasInstance())
        {
            SingletonWrapperT<SqlTypeMetadataFactory>::SetInstance(
                factories.CreateSqlTypeMetadataFactory(ENC_UTF8, ENC_UTF16_LE));
        }
    }

    // A source whose hook is a function; it records the SQL types it was asked about.
    class ScriptedTypeInfo : public DSIExtTypeInfoMetadataSource
    {
    public:
        ScriptedTypeInfo(bool in_isODBC3, std::function<DSIExtTypeInfoAnswer(DSIExtTypeInfoRow&)> in_hook) :
            DSIExtTypeInfoMetadataSource({}, in_isODBC3),
            m_hook(std::move(in_hook))
        {
        }

        // Holds one entry per question, in the order asked, so a type that is repeated appears
        // several times.
        std::vector<quarn_int16> m_asked;

    protected:
        DSIExtTypeInfoAnswer PrepareType(DSIExtTypeInfoRow& io_row) override
        {
            // Recorded before the hook decides, so skipped types are counted too.
            m_asked.push_back(io_row.m_dataType);
            return m_hook(io_row);
        }

    private:
        std::function<DSIExtTypeInfoAnswer(DSIExtTypeInfoRow&)> m_hook;
    };

    // Reads one column of the current row into a fresh SQL_SMALLINT value. It suits only columns
    // of that type, since the buffer is read as a 16-bit integer, and the number returned means
    // something only when out_isNull comes back false.
    quarn_int16 ReadSmallInt(DSIExtTypeInfoMetadataSource& in_source, quarn_int32 in_tag, bool& out_isNull)
    {
        AutoPtr<SqlTypeMetadata> type(SingletonWrapperT<SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(SQL_SMALLINT));
        AutoPtr<SqlData> data(SingletonWrapperT<SqlDataFactory>::GetInstance()->CreateNewSqlData(type.Get()));
        in_source.GetMetadata(in_tag, data.Get(), 0, -1);
        out_isNull = data->IsNull();
        return *static_cast<quarn_int16*>(data->GetBuffer());
    }

    // Runs the call and turns an ErrorException into its message key; a call that returns gives
    // "no error".
    std::string TypeInfoErrorKey(const std::function<void()>& in_call)
    {
        try
        {
            in_call();
        }
        catch (const ErrorException& e)
        {
            return e.GetMessageKeyOrText().GetAsAnsiString(ENC_UTF8);
        }
        return "no error";
    }
}

TEST(DSIExtTypeInfoMetadataSourceTest, RowsAreSkippedRepeatedOrEmittedAsTheHookSays)
{
    InstallTypeInfoFactories();
    int integerCalls = 0;
    ScriptedTypeInfo source(true, [&](DSIExtTypeInfoRow& io_row) {
        if (SQL_INTEGER != io_row.m_dataType)
        {
            // A skipped type produces no row: Move goes on to the next type within the same call.
            return TYPE_INFO_SKIP;
        }
        ++integerCalls;
        io_row.m_columnSize += 1; // the row is not refilled between repeats
        // Calls 1 and 2 emit the row and ask for the same type again, call 3 emits it and lets the
        // walk go on. That makes three rows, all SQL_INTEGER.
        return (integerCalls < 3) ? TYPE_INFO_EMIT_AGAIN : TYPE_INFO_EMIT;
    });
    int rows = 0;
    quarn_int16 lastSearchable = 0;
    while (source.Move(Quarn::DSI::DSI_DIR_NEXT, 0))
    {
        ++rows;
        bool isNull = false;
        EXPECT_EQ(SQL_INTEGER, ReadSmallInt(source, Quarn::DSI::DSI_DATA_TYPE_COLUMN_TAG, isNull));
        lastSearchable = ReadSmallInt(source, Quarn::DSI::DSI_SEARCHABLE_COLUMN_TAG, isNull);
    }
    EXPECT_EQ(3, rows);
    EXPECT_EQ(2, lastSearchable);
    // The two extra questions come on top of one for each type: 36 + 2 = 38.
    EXPECT_EQ(38u, source.m_asked.size()); // 36 types, the integer row asked three times
}

TEST(DSIExtTypeInfoMetadataSourceTest, TheTypeListFollowsTheOdbcVersion)
{
    InstallTypeInfoFactories();
    // Every type is skipped, so a single Move walks the whole list and returns false, and m_asked
    // then holds the complete type list in order.
    ScriptedTypeInfo none(false, [](DSIExtTypeInfoRow&) { return TYPE_INFO_SKIP; });
    EXPECT_FALSE(none.Move(Quarn::DSI::DSI_DIR_NEXT, 0));
    ASSERT_EQ(36u, none.m_asked.size());
    // With the ODBC 3 flag off, the entries at positions 28 to 30, counted from 0, are the older
    // date, time and timestamp codes.
    EXPECT_EQ((std::vector<quarn_int16>{SQL_DATE, SQL_TIME, SQL_TIMESTAMP}),
              std::vector<quarn_int16>(none.m_asked.begin() + 28, none.m_asked.begin() + 31));
    // A direction other than DSI_DIR_NEXT raises an error and does not merely return false, even
    // with the walk at its end.
    EXPECT_EQ("ResultSetTraverseDirNotSupported", TypeInfoErrorKey([&] { none.Move(1, 0); }));
}

TEST(DSIExtTypeInfoMetadataSourceTest, StandardValuesAndNullsByType)
{
    InstallTypeInfoFactories();
    // One row serves all the types below, so each InitializeSqlType has to overwrite what the type
    // before it left: the column size goes from 510 to 2147483647, the largest signed 32-bit
    // value.
    DSIExtTypeInfoRow row;
    DSIExtTypeInfoMetadataSource::InitializeSqlType(SQL_WVARCHAR, row);
    EXPECT_EQ(510, row.m_columnSize);
    EXPECT_EQ(quarn_wstring(u"max length"), row.m_createParams);
    EXPECT_TRUE(row.m_caseSensitive);
    DSIExtTypeInfoMetadataSource::InitializeSqlType(SQL_LONGVARBINARY, row);
    EXPECT_EQ(2147483647, row.m_columnSize);
    EXPECT_EQ(quarn_wstring(u"0x"), row.m_literalPrefix);
    // A suffix that does not exist is null, not an empty string, although this type does have a
    // prefix.
    EXPECT_TRUE(row.m_literalSuffix.IsNull());
    EXPECT_EQ(0, row.m_searchable);
    DSIExtTypeInfoMetadataSource::InitializeSqlType(SQL_DECIMAL, row);
    EXPECT_EQ(2, row.m_searchable);
    EXPECT_EQ(row.m_maximumScale, row.m_columnSize);
    DSIExtTypeInfoMetadataSource::InitializeSqlType(SQL_INTERVAL_DAY, row);
    EXPECT_EQ(2, row.m_intervalPrecision);
    // Checks only that an unknown type raises an error, not which one.
    EXPECT_NE("no error", TypeInfoErrorKey([&] { DSIExtTypeInfoMetadataSource::InitializeSqlType(999, row); }));

    quarn_int16 current = 0;
    // The hook captures current by reference, so the type to stop at can be set after the source
    // is built, but must be set before Move.
    ScriptedTypeInfo source(true, [&](DSIExtTypeInfoRow& io_row) {
        return (io_row.m_dataType == current) ? TYPE_INFO_EMIT : TYPE_INFO_SKIP;
    });
    current = SQL_DOUBLE;
    ASSERT_TRUE(source.Move(Quarn::DSI::DSI_DIR_NEXT, 0));
    bool isNull = false;
    // The number is ignored here; only the null flag counts. A double has no minimum scale and no
    // interval precision, but it does have an unsigned attribute.
    ReadSmallInt(source, Quarn::DSI::DSI_MINIMUM_SCALE_COLUMN_TAG, isNull);
    EXPECT_TRUE(isNull);
    ReadSmallInt(source, Quarn::DSI::DSI_UNSIGNED_ATTRIBUTE_COLUMN_TAG, isNull);
    EXPECT_FALSE(isNull);
    ReadSmallInt(source, Quarn::DSI::DSI_INTERVAL_PRECISION_COLUMN_TAG, isNull);
    EXPECT_TRUE(isNull);
    // The source stands on a valid row, so it is the column tag alone that is refused.
    EXPECT_EQ("InvalidColumnNum", TypeInfoErrorKey([&] { ReadSmallInt(source, 999, isNull); }));
}
