// SQL typed values: the kind and initial value the factory makes for each
// description, the growth of owned arrays (which keeps the bytes held at
// every size), attached buffers, and the refused operations.
#include <gtest/gtest.h>

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/TypedDataWrapper/TDWType.h"
#include "TDWErrorCatcher.h"

#include <cstring>
#include <numeric>
#include <vector>

using namespace Quarn::Support;
using TDWTestSupport::ErrorOf;

namespace SqlDataTestDetail {

// ODBC type codes of the descriptions used here.
constexpr quarn_int16 SQLDATA_CODE_VARCHAR = 12;
constexpr quarn_int16 SQLDATA_CODE_WVARCHAR = -9;
constexpr quarn_int16 SQLDATA_CODE_BINARY = -2;

// Makes descriptions for the tests to hold. A value keeps the pointer to its description, so each
// test stores the description in a variable that outlives the value.
class SqlDataTest : public ::testing::Test
{
protected:
    AutoPtr<SqlTypeMetadata> Describe(quarn_int16 in_code, TDWBufferOwnership in_ownership = TDW_BUFFER_OWNED)
    {
        return AutoPtr<SqlTypeMetadata>(m_typeFactory.CreateNewSqlTypeMetadata(in_code, false, in_ownership));
    }

    SqlTypeMetadataFactory m_typeFactory{ ENC_UTF8, ENC_UTF16_LE };
    SqlDataFactory m_factory;
};

/// Bytes 0, 1, 2, ... written into the value's buffer.
void FillCounting(SqlData& io_value, quarn_uint32 in_count)
{
    quarn_uint8* bytes = static_cast<quarn_uint8*>(io_value.GetBuffer());
    for (quarn_uint32 i = 0; i < in_count; ++i)
    {
        // The cast wraps at 256, so byte 256 is 0 again. HoldsCounting applies the same wrap,
        // which lets both work on counts beyond 256. The caller must make sure the buffer has room
        // for the count.
        bytes[i] = static_cast<quarn_uint8>(i);
    }
}

// Compares the bytes without looking at the value's length, so a test can also look at bytes
// beyond a shortened length as long as they are within the capacity. A count of 0 is true.
bool HoldsCounting(const SqlData& in_value, quarn_uint32 in_count)
{
    const quarn_uint8* bytes = static_cast<const quarn_uint8*>(in_value.GetBuffer());
    for (quarn_uint32 i = 0; i < in_count; ++i)
    {
        if (bytes[i] != static_cast<quarn_uint8>(i))
        {
            return false;
        }
    }
    return true;
}

} // namespace SqlDataTestDetail

using namespace SqlDataTestDetail;

TEST_F(SqlDataTest, FixedSizeValuesByType)
{
    struct Case
    {
        quarn_int16 m_code;
        quarn_uint32 m_size;
    };
    // BIT, TINYINT, SMALLINT, INTEGER, REAL, BIGINT, DOUBLE, DATE, TIME,
    // TIMESTAMP, GUID and intervals of each shape.
    const Case cases[] = { { -7, 1 },   { -6, 1 },   { 5, 2 },    { 4, 4 },    { 7, 4 },    { -5, 8 },
                           { 8, 8 },    { 91, 6 },   { 92, 12 },  { 93, 16 },  { -11, 20 }, { 101, 8 },
                           { 103, 8 },  { 106, 12 }, { 107, 12 }, { 108, 12 }, { 109, 16 }, { 110, 24 },
                           { 111, 12 }, { 112, 20 }, { 113, 16 } };
    for (const Case& c : cases)
    {
        const AutoPtr<SqlTypeMetadata> meta = Describe(c.m_code);
        AutoPtr<SqlData> value = m_factory.CreateNewSqlData(meta.Get());
        EXPECT_EQ(c.m_size, value->GetLength()) << c.m_code;
        // The value holds the very description it was made from, not a copy, so changes to the
        // description are visible through it.
        EXPECT_EQ(meta.Get(), value->GetMetadata());
        EXPECT_FALSE(value->IsNull());
        EXPECT_EQ(0, value->GetConvertedLength());
        // The inline value lies where the data offset says.
        EXPECT_EQ(reinterpret_cast<const char*>(value.Get()) + value->GetDataOffset(), value->GetBuffer()) << c.m_code;
        // A fixed-size value ignores a new length and does not throw: after 100, an INTEGER still
        // reports 4.
        value->SetLength(100);
        EXPECT_EQ(c.m_size, value->GetLength()) << c.m_code;
        // The first 29 characters cover the message key and the name of the refused method. The
        // rest of the text is left out of the comparison.
        EXPECT_EQ(u"InvalidOperation(AttachBuffer", ErrorOf([&] { value->AttachBuffer(nullptr, 0); }).substr(0, 29));
    }

    const AutoPtr<SqlTypeMetadata> dateMeta = Describe(91);
    AutoPtr<SqlData> date = m_factory.CreateNewSqlData(dateMeta.Get());
    EXPECT_EQ(TDWDate(), *static_cast<const TDWDate*>(date->GetBuffer()));
    // A new date is not zeroed memory: its year is 1900. The integer further down does start at 0.
    EXPECT_EQ(1900, static_cast<const TDWDate*>(date->GetBuffer())->Year);
    const AutoPtr<SqlTypeMetadata> stampMeta = Describe(93);
    AutoPtr<SqlData> stamp = m_factory.CreateNewSqlData(stampMeta.Get());
    EXPECT_EQ(TDWTimestamp(), *static_cast<const TDWTimestamp*>(stamp->GetBuffer()));
    const AutoPtr<SqlTypeMetadata> intervalMeta = Describe(110);
    AutoPtr<SqlData> interval = m_factory.CreateNewSqlData(intervalMeta.Get());
    EXPECT_EQ(TDWDaySecondInterval(), *static_cast<const TDWDaySecondInterval*>(interval->GetBuffer()));
    const AutoPtr<SqlTypeMetadata> bigMeta = Describe(-5);
    AutoPtr<SqlData> big = m_factory.CreateNewSqlData(bigMeta.Get());
    EXPECT_EQ(0u, *static_cast<const quarn_uint64*>(big->GetBuffer()));

    big->SetNull(true);
    EXPECT_TRUE(big->IsNull());
    big->SetConvertedLength(8);
    EXPECT_EQ(8, big->GetConvertedLength());
}

TEST_F(SqlDataTest, OwnedArraysGrowAndKeepTheirBytes)
{
    const AutoPtr<SqlTypeMetadata> meta = Describe(SQLDATA_CODE_VARCHAR);
    meta->SetLengthOrIntervalPrecision(1000);
    AutoPtr<SqlData> value = m_factory.CreateNewSqlData(meta.Get());
    // The capacity is not part of the general value interface. The cast holds because a VARCHAR
    // description with an owned buffer gives this type.
    SqlVarLengthOwnedType& owned = static_cast<SqlVarLengthOwnedType&>(*value);
    // The declared length is 1000, but the first array is capped at 256 bytes. The length starts
    // equal to the capacity and not at 0.
    EXPECT_EQ(256u, owned.GetCapacity());
    EXPECT_EQ(256u, value->GetLength());
    FillCounting(*value, 256);

    value->SetLength(300);
    // The array grows by half until the request fits: 256 + 128 = 384, which covers 300. The
    // length is what was asked for, not the capacity.
    EXPECT_EQ(384u, owned.GetCapacity());
    EXPECT_EQ(300u, value->GetLength());
    EXPECT_TRUE(HoldsCounting(*value, 256));

    value->SetLength(10);
    // Shrinking changes only the length. The array stays, so the bytes past the new end can still
    // be read below and a later growth up to 384 needs no new array.
    EXPECT_EQ(384u, owned.GetCapacity());
    EXPECT_EQ(10u, value->GetLength());
    EXPECT_TRUE(HoldsCounting(*value, 256));

    // Growth to 64 KiB and more keeps the bytes held, and stays geometric.
    FillCounting(*value, 384);
    value->SetLength(70000);
    EXPECT_LE(70000u, owned.GetCapacity());
    // The last step starts from less than 70000 and adds half, so the result must stay below 70000
    // * 1.5 = 105000. A larger capacity would mean a step too many.
    EXPECT_GT(105000u, owned.GetCapacity());
    EXPECT_TRUE(HoldsCounting(*value, 384));

    // The halves: 10 grows through 15, 22, 33, 50, 75 to 113 for 100.
    meta->SetLengthOrIntervalPrecision(10);
    AutoPtr<SqlData> small = m_factory.CreateNewSqlData(meta.Get());
    FillCounting(*small, 10);
    small->SetLength(100);
    // The fraction is carried from step to step: 10 * 1.5^6 is 113.9, cut to 113. Cutting at each
    // step would give 15, 22, 33, 49, 73 and 109 instead.
    EXPECT_EQ(113u, static_cast<SqlVarLengthOwnedType&>(*small).GetCapacity());
    EXPECT_TRUE(HoldsCounting(*small, 10));
}

TEST_F(SqlDataTest, AppendingPieceByPieceKeepsThePrefix)
{
    const AutoPtr<SqlTypeMetadata> meta = Describe(SQLDATA_CODE_BINARY);
    meta->SetLengthOrIntervalPrecision(16);
    AutoPtr<SqlData> value = m_factory.CreateNewSqlData(meta.Get());
    // A new value starts with a length equal to its capacity, so it is set to 0 before appending.
    value->SetLength(0);
    quarn_uint32 written = 0;
    // The running totals are 1000, 31000, 71000 and 171000, so the third piece takes the array
    // past 64 KiB with data already in it.
    for (quarn_uint32 piece : { 1000u, 30000u, 40000u, 100000u })
    {
        value->SetLength(written + piece);
        // The buffer is fetched again after each SetLength because growth may replace the array,
        // which would leave an older pointer dangling.
        quarn_uint8* bytes = static_cast<quarn_uint8*>(value->GetBuffer());
        for (quarn_uint32 i = written; i < written + piece; ++i)
        {
            bytes[i] = static_cast<quarn_uint8>(i);
        }
        written += piece;
    }
    EXPECT_EQ(written, value->GetLength());
    EXPECT_TRUE(HoldsCounting(*value, written));
}

// 1 MiB in 4 KiB pieces: the array is replaced a few dozen times at most,
// not once per piece beyond 64 KiB.
TEST_F(SqlDataTest, SmallPiecesGrowTheArrayGeometrically)
{
    const AutoPtr<SqlTypeMetadata> meta = Describe(SQLDATA_CODE_BINARY);
    meta->SetLengthOrIntervalPrecision(4096);
    AutoPtr<SqlData> value = m_factory.CreateNewSqlData(meta.Get());
    SqlVarLengthOwnedType& owned = static_cast<SqlVarLengthOwnedType&>(*value);
    value->SetLength(0);
    int growths = 0;
    quarn_uint32 capacity = owned.GetCapacity();
    for (quarn_uint32 length = 4096; length <= 1048576; length += 4096)
    {
        value->SetLength(length);
        // A changed capacity stands for a replaced array. Several steps of growth inside one
        // SetLength count once, as the array is compared only after the call.
        if (owned.GetCapacity() != capacity)
        {
            ++growths;
            capacity = owned.GetCapacity();
        }
    }
    EXPECT_GE(capacity, 1048576u);
    // From 4096 bytes to 1 MiB is a factor of 256, and 1.5^14 is about 292, so some 15
    // replacements are enough. Growing once for each piece would come to about 256.
    EXPECT_LT(growths, 20);
}

TEST_F(SqlDataTest, EmptyOwnedArrayGetsTheExactSize)
{
    const AutoPtr<SqlTypeMetadata> meta = Describe(SQLDATA_CODE_WVARCHAR);
    meta->SetLengthOrIntervalPrecision(0);
    AutoPtr<SqlData> value = m_factory.CreateNewSqlData(meta.Get());
    SqlVarLengthOwnedType& owned = static_cast<SqlVarLengthOwnedType&>(*value);
    EXPECT_EQ(0u, owned.GetCapacity());
    EXPECT_EQ(0u, value->GetLength());
    value->SetLength(7);
    // Half of 0 is 0, so growth by steps would never reach 7 from an empty array. The requested
    // size is therefore taken exactly.
    EXPECT_EQ(7u, owned.GetCapacity());
    EXPECT_EQ(7u, value->GetLength());
}

TEST_F(SqlDataTest, AttachedBuffersStayTheCallers)
{
    const AutoPtr<SqlTypeMetadata> meta = Describe(SQLDATA_CODE_VARCHAR, TDW_BUFFER_ATTACHED);
    AutoPtr<SqlData> value = m_factory.CreateNewSqlData(meta.Get());
    EXPECT_EQ(nullptr, value->GetBuffer());
    EXPECT_EQ(0u, value->GetLength());
    // The memory belongs to the caller, so the value can neither grow it nor change its length;
    // the length comes in through AttachBuffer only.
    EXPECT_EQ(u"InvalidOperation(SetLength", ErrorOf([&] { value->SetLength(5); }).substr(0, 26));

    char text[] = "abc";
    value->AttachBuffer(text, 3);
    // The address is the caller's own, so nothing was copied. The array is on the stack, so the
    // value must not free it, and it must stay alive while the value is used.
    EXPECT_EQ(text, value->GetBuffer());
    EXPECT_EQ(3u, value->GetLength());

    const AutoPtr<SqlTypeMetadata> ownedMeta = Describe(SQLDATA_CODE_VARCHAR);
    AutoPtr<SqlData> owned = m_factory.CreateNewSqlData(ownedMeta.Get());
    EXPECT_EQ(u"InvalidOperation(AttachBuffer", ErrorOf([&] { owned->AttachBuffer(text, 3); }).substr(0, 29));
}

TEST_F(SqlDataTest, NoTypeAndCustomIdsAreRefused)
{
    const AutoPtr<SqlTypeMetadata> meta = Describe(4);
    meta->SetTDWType(TDW_SQL_NOTYPE);
    // An id that can be named but has no value kind is reported by an exception, so the caller can
    // recover from it.
    EXPECT_EQ(u"SQLTDWTypeNotSupported(TDW_SQL_NOTYPE)", ErrorOf([&] { m_factory.CreateNewSqlData(meta.Get()); }));
    meta->SetTDWType(TDW_SQL_CUSTOM);
    EXPECT_EQ(u"SQLTDWTypeNotSupported(TDW_SQL_CUSTOM)", ErrorOf([&] { m_factory.CreateNewSqlData(meta.Get()); }));

    // A derived factory takes over custom ids.
    class CustomFactory : public SqlDataFactory
    {
    protected:
        SqlData* CreateNewCustomSqlData(SqlTypeMetadata* in_metadata) override
        {
            // The hook returns a bare pointer that the factory wraps for the caller. Null means
            // that the hook does not know the id.
            return (TDW_SQL_CUSTOM == in_metadata->GetTDWType()) ? new SqlFixedLengthType<quarn_uint64>(in_metadata)
                                                                 : nullptr;
        }
    };
    CustomFactory custom;
    // This is the same description that the plain factory refused just before; only the overridden
    // hook makes the difference.
    AutoPtr<SqlData> value = custom.CreateNewSqlData(meta.Get());
    EXPECT_EQ(8u, value->GetLength());
}

TEST_F(SqlDataTest, DeathOnImpossibleDescriptions)
{
    // In this style the child process runs the test binary again from the start, which does not
    // depend on the state of other threads at the time of a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(m_factory.CreateNewSqlData(nullptr), "Assertion Failed: in_metadata");
    const AutoPtr<SqlTypeMetadata> meta = Describe(4);
    meta->SetTDWType(static_cast<TDWType>(3));
    // An id with no known type ends the process with an assertion, unlike TDW_SQL_NOTYPE and
    // TDW_SQL_CUSTOM, which throw. A caller cannot catch this one.
    EXPECT_DEATH(m_factory.CreateNewSqlData(meta.Get()), "Invalid enum value 3");
}
