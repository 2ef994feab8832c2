// C type descriptions with their standard values, the application-buffer
// pool, and the type names the conversion errors carry.
#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <thread>
#include <vector>

#include "Support/AutoPtr.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

namespace QuarnSqlCTypeMetadataTest {

using namespace Quarn::Support;

// Builds C type descriptions through their factory and compares them with fixed expectations, then
// exercises the pool that recycles application buffers and the lookup that turns a description
// into a name for messages. The factory picks a description from an ODBC C code; the pool takes
// the same codes and resets a free object to the requested one. The name tests alter the type id
// on a finished description, which shows that the text follows the id. The driver manager's
// encoding is set through a static call, so it is shared state outside any one factory.
struct CDefaultsCase
{
    quarn_int16 m_cType;
    TDWType m_tdwType;
    quarn_uint32 m_valueSize;
    // Holds a length for most types but the leading precision for intervals, so the interval rows
    // expect 2 here while SQL_C_NUMERIC expects 38.
    quarn_uint32 m_lengthOrLead;
    quarn_int16 m_precision;
    quarn_int16 m_scale;
    bool m_isFixedLength;
};

TEST(SqlCTypeMetadataTest, StandardDefaultsByCode)
{
    // Several rows pin an alias: SQL_C_TINYINT must give the signed TDW_C_STINYINT, and
    // SQL_C_TIMESTAMP the TDW_C_TYPE_TIMESTAMP id. A value size of 0 goes with the types that have
    // no fixed length.
    const CDefaultsCase cases[] = {
        { SQL_C_CHAR, TDW_C_CHAR, 0, 1, 1, 0, false },
        { SQL_C_WCHAR, TDW_C_WCHAR, 0, 0, 0, 0, false },
        { SQL_C_TINYINT, TDW_C_STINYINT, 1, 0, 0, 0, true },
        { SQL_C_NUMERIC, TDW_C_NUMERIC, 19, 38, 38, 0, true },
        { SQL_C_TIMESTAMP, TDW_C_TYPE_TIMESTAMP, 16, 0, 6, 6, true },
        { SQL_C_DOUBLE, TDW_C_DOUBLE, 8, 53, 53, 0, true },
        { SQL_C_GUID, TDW_C_GUID, 16, 16, 16, 0, true },
        { SQL_C_DEFAULT, TDW_C_DEFAULT, 0, 0, 0, 0, false },
        { SQL_C_INTERVAL_YEAR, TDW_C_INTERVAL_YEAR, 28, 2, 0, 0, true },
        { SQL_C_INTERVAL_DAY_TO_SECOND, TDW_C_INTERVAL_DAY_TO_SECOND, 28, 2, 6, 6, true },
    };
    SqlCTypeMetadataFactory factory;
    for (const CDefaultsCase& c : cases)
    {
        // The rows share the same assertions, so the code is added to a failure message to tell
        // which row failed.
        SCOPED_TRACE(c.m_cType);
        AutoPtr<SqlCTypeMetadata> meta(factory.CreateNewSqlCTypeMetadata(c.m_cType));
        EXPECT_EQ(c.m_tdwType, meta->GetTDWType());
        EXPECT_EQ(c.m_valueSize, meta->GetValueSize());
        EXPECT_EQ(c.m_lengthOrLead, meta->GetLengthOrIntervalPrecision());
        EXPECT_EQ(c.m_precision, meta->GetPrecision());
        EXPECT_EQ(c.m_scale, meta->GetScale());
        EXPECT_EQ(c.m_isFixedLength, meta->IsFixedLength());
        // The octet length starts at 0 even where the type has a fixed size: SQL_C_DOUBLE has a
        // value size of 8 and still reads 0 here.
        EXPECT_EQ(0u, meta->GetOctetLength());
        EXPECT_TRUE(meta->IsDefaultLength());
    }
    AutoPtr<SqlCTypeMetadata> interval(factory.CreateNewSqlCTypeMetadata(SQL_C_INTERVAL_HOUR));
    EXPECT_TRUE(interval->IsIntervalType());
    AutoPtr<SqlCTypeMetadata> time(factory.CreateNewSqlCTypeMetadata(SQL_C_TYPE_TIME));
    EXPECT_TRUE(time->IsDatetimeType());
    EXPECT_TRUE(time->IsTimeOrTimestampType());
    // The layout flag comes from the C-type utilities.
    EXPECT_FALSE(AutoPtr<SqlCTypeMetadata>(factory.CreateNewSqlCTypeMetadata(SQL_C_SLONG))->GetCTypeFlag());
    EXPECT_TRUE(AutoPtr<SqlCTypeMetadata>(factory.CreateNewSqlCTypeMetadata(SQL_C_DOUBLE))->GetCTypeFlag());
}

TEST(SqlCTypeMetadataTest, EncodingsFollowTheCharacterKind)
{
    // Wide character data takes its encoding from this static setting, while narrow data takes it
    // from the factory. The two values differ, so a mix-up of the sources would fail one of the
    // checks.
    quarn_wstring::SetDriverManagerEncoding(ENC_UTF16_LE);
    SqlCTypeMetadataFactory factory;
    factory.SetCharEncoding(ENC_UTF8);
    EXPECT_EQ(ENC_UTF8, AutoPtr<SqlCTypeMetadata>(factory.CreateNewSqlCTypeMetadata(SQL_C_CHAR))->GetEncoding());
    EXPECT_EQ(ENC_UTF16_LE,
              AutoPtr<SqlCTypeMetadata>(factory.CreateNewSqlCTypeMetadata(SQL_C_WCHAR))->GetEncoding());
}

TEST(SqlCTypeMetadataTest, UnknownAndCustomCodesAreRefused)
{
    SqlCTypeMetadataFactory factory;
    try
    {
        // SQL_VARCHAR is an SQL type code with no C type of the same value. The delete only
        // matters if the call returns, in which case FAIL ends the test without throwing and the
        // handler below is not entered.
        delete factory.CreateNewSqlCTypeMetadata(SQL_VARCHAR);
        FAIL();
    }
    catch (const InvalidArgumentException& e)
    {
        EXPECT_EQ(quarn_wstring(u"InvalidArgumentParam"), e.GetMessageKeyOrText());
        EXPECT_EQ(quarn_wstring(u"io_typeMetadata"), e.GetParameterTexts().at(0));
    }
    // The standard utilities know no custom C type, so 16384 is simply unknown.
    EXPECT_FALSE(factory.IsCustomCType(16384));
    // Asking for a custom type outright is an invalid operation, unlike an unknown code in the
    // ordinary call above, which is an invalid argument.
    EXPECT_THROW(factory.CreateNewCustomSqlCTypeMetadata(16384), InvalidOperationException);
}

TEST(SqlCTypeMetadataTest, NumericPrecisionBelowZeroIsInvalid)
{
    SqlCTypeMetadataFactory factory;
    AutoPtr<SqlCTypeMetadata> meta(factory.CreateNewSqlCTypeMetadata(SQL_C_NUMERIC));
    // The untouched description must pass first, so that the later failure can only come from the
    // changed precision. The setter accepts -1; it is CheckValidity that rejects it.
    EXPECT_NO_THROW(meta->CheckValidity());
    meta->SetPrecision(-1);
    EXPECT_THROW(meta->CheckValidity(), BadPrecisionException);
}

TEST(SqlCDataPoolTest, ReleasedObjectComesBackResetInPlace)
{
    SqlCDataPool pool;
    AutoPtr<SqlCData> data = pool.Acquire(SQL_C_SLONG);
    // Release takes over the owning pointer, so both addresses are noted beforehand to prove later
    // that the same objects come back.
    SqlCData* const raw = data.Get();
    SqlCTypeMetadata* const meta = data->GetMetadata();
    int value = 0;
    data->SetDataPointer(&value);
    data->SetOffset(4);
    data->SetNull(true);
    // The flag is true after a reset, so it is set to false here; a value equal to the default
    // would prove nothing.
    data->SetBufferValid(false);
    data->SetDataLength(12);
    meta->SetOctetLength(99);
    pool.Release(std::move(data));

    AutoPtr<SqlCData> again = pool.Acquire(SQL_C_SLONG);
    EXPECT_EQ(raw, again.Get());
    // The same code was asked for, so the description object is kept too and reset in place: its
    // octet length goes from 99 back to 0.
    EXPECT_EQ(meta, again->GetMetadata());
    EXPECT_EQ(nullptr, again->GetDataPointer());
    EXPECT_EQ(0, again->GetOffset());
    EXPECT_FALSE(again->IsNull());
    EXPECT_TRUE(again->IsBufferValid());
    // The data length is the one value set above that outlives the reset. A user of a recycled
    // object must set it and not expect 0.
    EXPECT_EQ(12, again->GetDataLength());
    EXPECT_EQ(0u, again->GetMetadata()->GetOctetLength());

    // Another code replaces the description.
    pool.Release(std::move(again));
    AutoPtr<SqlCData> other = pool.Acquire(SQL_C_DOUBLE);
    EXPECT_EQ(raw, other.Get());
    EXPECT_EQ(TDW_C_DOUBLE, other->GetMetadata()->GetTDWType());
    EXPECT_TRUE(other->OwnsMetadata());
}

TEST(SqlCDataPoolTest, AFailedResetLeavesThePoolAsItWas)
{
    SqlCDataPool pool;
    pool.Release(pool.Acquire(SQL_C_SLONG));
    EXPECT_THROW(pool.Acquire(SQL_VARCHAR), InvalidArgumentException);
    // The single free object is still counted after the throw, so a refused code must not lose the
    // object that was about to be handed out.
    EXPECT_EQ(1u, pool.GetFreeCount());
}

TEST(SqlCDataPoolTest, ConcurrentUseKeepsEveryObject)
{
    SqlCDataPool pool;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
    {
        // The pool is captured by reference, which holds only because the threads are joined
        // before the pool goes out of scope.
        threads.emplace_back([&pool] {
            for (int i = 0; i < 500; ++i)
            {
                AutoPtr<SqlCData> a = pool.Acquire(SQL_C_SLONG);
                // Each thread holds two objects at once with different codes, so recycled objects
                // keep changing their description while other threads use the pool.
                AutoPtr<SqlCData> b = pool.Acquire(SQL_C_CHAR);
                pool.Release(std::move(a));
                pool.Release(std::move(b));
            }
        });
    }
    for (std::thread& t : threads)
    {
        t.join();
    }
    // Eight threads hold at most two objects each, so 8 * 2 = 16 is the most that can be needed at
    // one time. The lower bound is 2, since one thread alone needs two distinct objects.
    EXPECT_LE(pool.GetFreeCount(), 16u);
    EXPECT_GE(pool.GetFreeCount(), 2u);
}

TEST(TypeConversionInfoNameTest, NamesForMessages)
{
    const TypeConversionInfo& info = TypeConversionInfo::GetDefaultInstance();
    SqlTypeMetadataFactory sqlFactory(ENC_UTF8, ENC_UTF16_LE);
    AutoPtr<SqlTypeMetadata> tinyint(sqlFactory.CreateNewSqlTypeMetadata(SQL_TINYINT, true));
    ASSERT_EQ(TDW_SQL_UTINYINT, tinyint->GetTDWType());
    // The id is the unsigned variant, yet the name for messages is the plain SQL_TINYINT without a
    // sign.
    EXPECT_EQ(quarn_wstring(u"SQL_TINYINT"), info.GetNameStringForTypeMetadata(tinyint.Get()));
    AutoPtr<SqlTypeMetadata> guid(sqlFactory.CreateNewSqlTypeMetadata(SQL_GUID));
    EXPECT_EQ(quarn_wstring(u"SQL_GUID"), info.GetNameStringForTypeMetadata(guid.Get()));

    SqlCTypeMetadataFactory cFactory;
    AutoPtr<SqlCTypeMetadata> dbl(cFactory.CreateNewSqlCTypeMetadata(SQL_C_DOUBLE));
    EXPECT_EQ(quarn_wstring(u"SQL_C_DOUBLE"), info.GetNameStringForTypeMetadata(dbl.Get()));
    // The description still belongs to a C type, but the name comes from the id it now carries. An
    // id without a name gives UNKNOWN below and does not throw, so building an error message
    // cannot fail on it.
    dbl->SetTDWType(TDW_SQL_NOTYPE);
    EXPECT_EQ(quarn_wstring(u"SQL_NOTYPE"), info.GetNameStringForTypeMetadata(dbl.Get()));
    dbl->SetTDWType(static_cast<TDWType>(38));
    EXPECT_EQ(quarn_wstring(u"UNKNOWN"), info.GetNameStringForTypeMetadata(dbl.Get()));
}

TEST(TypeConversionInfoNameTest, DefaultCTypes)
{
    EXPECT_EQ(TDW_C_DOUBLE, TypeConversionInfo::GetCDefaultType(TDW_SQL_FLOAT));
    // Exact numerics go to character data by default, not to the C numeric structure.
    EXPECT_EQ(TDW_C_CHAR, TypeConversionInfo::GetCDefaultType(TDW_SQL_NUMERIC));
    EXPECT_EQ(TDW_C_BINARY, TypeConversionInfo::GetCDefaultType(TDW_SQL_CUSTOM));
    EXPECT_THROW(TypeConversionInfo::GetCDefaultType(TDW_SQL_NOTYPE), InvalidArgumentException);
}

} // namespace QuarnSqlCTypeMetadataTest
