// The shared texts, the default type-conversion tables and the shared
// conversion results.
#include <gtest/gtest.h>

#include <set>

#include "Support/AutoPtr.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/SupportConstants.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

namespace QuarnStaticTablesTest {

using namespace Quarn::Support;

// Covers the shared texts one by one and the two name lists by their count and an end entry or
// two. A list accessor returns the array and writes its length into the argument, so the array is
// only read up to the count from the same call.
TEST(StaticTablesTest, SharedTexts)
{
    EXPECT_EQ(quarn_wstring(u"-9223372036854775808"), g_int64MinStr());
    // One sign and 19 digits make the 20 characters; a terminator is not counted.
    EXPECT_EQ(20, g_int64MinStr().GetLength());
    // An empty text differs from a null one: it has length 0, yet IsNull() stays false.
    EXPECT_FALSE(Constants::EmptyText().IsNull());
    EXPECT_EQ(0, Constants::EmptyText().GetLength());
    EXPECT_EQ(quarn_wstring(u"\"\""), Constants::TraceDoubledQuote());
    EXPECT_EQ(Constants::EqualsSign(), Constants::ConnStrEquals());
    EXPECT_EQ(quarn_wstring(u";"), Constants::ConnStrSeparator());
    quarn_size_t count = 0;
    const quarn_wstring* names = Constants::GetSqlTypeNames(count);
    EXPECT_EQ(39u, count);
    EXPECT_EQ(quarn_wstring(u"SQL_BIGINT"), names[0]);
    EXPECT_EQ(quarn_wstring(u"SQL_WVARCHAR"), names[count - 1]);
    // Both names and count are replaced here. The last valid index moves from 38 to 42, so an
    // index kept from the first list would point at the wrong entry.
    names = Constants::GetShortTypeNames(count);
    EXPECT_EQ(43u, count);
    EXPECT_EQ(quarn_wstring(u"UTINYINT"), names[count - 1]);
}

TEST(StaticTablesTest, DefaultCodeTables)
{
    const TypeConversionInfo& info = TypeConversionInfo::GetDefaultInstance();
    // Comparing addresses shows that both calls hand out the same object, not two equal ones.
    EXPECT_EQ(&info, &TypeConversionInfo::GetDefaultInstance());
    struct Case
    {
        quarn_int16 code;
        quarn_int32 id;
    };
    // The last five codes have no C type and give 79. They sit at the edges and in a gap: -29 is
    // just below -28, 114 just above 113, and 100 lies between 99 and 101. Code 12 gives 79 here
    // but 40 as an SQL type, so the two lookups are not interchangeable.
    for (const Case& c : {Case{-6, 6}, Case{4, 13}, Case{5, 10}, Case{-28, 6}, Case{-26, 5}, Case{-27, 9},
                          Case{-25, 8}, Case{-18, 14}, Case{-17, 11}, Case{-11, 34}, Case{-8, 2}, Case{1, 0},
                          Case{-7, 1}, Case{-2, 3}, Case{2, 4}, Case{7, 16}, Case{8, 17}, Case{9, 18}, Case{93, 20},
                          Case{99, 35}, Case{101, 32}, Case{106, 31}, Case{110, 24}, Case{113, 29}, Case{0, 79},
                          Case{100, 79}, Case{12, 79}, Case{-29, 79}, Case{114, 79}})
    {
        EXPECT_EQ(c.id, info.GetTDWTypeForCType(c.code)) << c.code;
    }
    // Several codes may share an id: 9 and 91 both give 62, 10 and 92 give 63, 11 and 93 give 64.
    // An id therefore cannot be turned back into a single code.
    for (const Case& c : {Case{-11, 78}, Case{-10, 44}, Case{-9, 43}, Case{-8, 42}, Case{-7, 45}, Case{-6, 52},
                          Case{-5, 57}, Case{-4, 48}, Case{-3, 47}, Case{-2, 46}, Case{-1, 41}, Case{1, 39},
                          Case{12, 40}, Case{2, 49}, Case{3, 50}, Case{4, 55}, Case{5, 53}, Case{6, 60},
                          Case{7, 59}, Case{8, 61}, Case{9, 62}, Case{10, 63}, Case{11, 64}, Case{91, 62},
                          Case{92, 63}, Case{93, 64}, Case{101, 76}, Case{102, 74}, Case{103, 65}, Case{104, 69},
                          Case{105, 72}, Case{106, 75}, Case{107, 77}, Case{108, 66}, Case{109, 67},
                          Case{110, 68}, Case{111, 70}, Case{112, 71}, Case{113, 73}, Case{0, 79}, Case{-12, 79}})
    {
        EXPECT_EQ(c.id, info.GetTDWTypeForSqlType(c.code)) << c.code;
    }
    EXPECT_TRUE(info.IsSupportedCType(-6));
    EXPECT_TRUE(info.IsSupportedCType(99));
    // Agrees with the lookup above, where C code 12 gives 79.
    EXPECT_FALSE(info.IsSupportedCType(12));
    EXPECT_TRUE(info.IsSupportedSQLType(9));
    EXPECT_FALSE(info.IsSupportedSQLType(16384));
}

TEST(StaticTablesTest, DefaultCTypes)
{
    EXPECT_EQ(TDW_C_DOUBLE, TypeConversionInfo::GetCDefaultType(TDW_SQL_FLOAT));
    // The default need not be the C type nearest in meaning: a numeric column is handed over as
    // characters.
    EXPECT_EQ(TDW_C_CHAR, TypeConversionInfo::GetCDefaultType(TDW_SQL_NUMERIC));
    EXPECT_EQ(TDW_C_BINARY, TypeConversionInfo::GetCDefaultType(TDW_SQL_CUSTOM));
    EXPECT_EQ(TDW_C_INTERVAL_DAY, TypeConversionInfo::GetCDefaultType(TDW_SQL_INTERVAL_DAY));
    EXPECT_EQ(TDW_C_INTERVAL_YEAR_TO_MONTH, TypeConversionInfo::GetCDefaultType(TDW_SQL_INTERVAL_YEAR_TO_MONTH));
    EXPECT_EQ(TDW_C_INTERVAL_SECOND, TypeConversionInfo::GetCDefaultType(TDW_SQL_INTERVAL_SECOND));
    EXPECT_THROW(TypeConversionInfo::GetCDefaultType(TDW_SQL_NOTYPE), InvalidArgumentException);
    // The argument has to be an SQL type id. A C type id is refused with an exception, not
    // returned unchanged.
    EXPECT_THROW(TypeConversionInfo::GetCDefaultType(TDW_C_CHAR), InvalidArgumentException);
}

TEST(StaticTablesTest, SharedConversionResults)
{
    quarn_size_t count = 0;
    const ConversionResult* const* all = ConversionResult::GetSharedResults(count);
    // A wrong count ends the test here, before the loop below walks the array.
    ASSERT_EQ(23u, count);
    // The set orders pointers, so 23 entries mean 23 separate objects; two objects with equal
    // content would still count as two.
    std::set<const ConversionResult*> distinct(all, all + count);
    EXPECT_EQ(23u, distinct.size());
    int preformatted = 0;
    for (quarn_size_t i = 0; i < count; ++i)
    {
        EXPECT_FALSE(all[i]->GetSQLState().IsSet());
        // Being preformatted and having component id 1 go together: the one preformatted result
        // has it, and the other 22 must not.
        if (all[i]->IsPreformatted())
        {
            ++preformatted;
            EXPECT_EQ(1, all[i]->GetComponentId());
            EXPECT_EQ(quarn_wstring(u"NullIndPtrNotSupplied"), all[i]->GetMessageKey());
        }
        else
        {
            EXPECT_NE(1, all[i]->GetComponentId());
        }
    }
    EXPECT_EQ(1, preformatted);

    // 0, 1 and 2 are the accepted values, and each is passed to three makers. For the numeric
    // result it comes back as the overflow info while the fractional truncation info stays 2, so
    // info 0 gives the pair 0 and 2.
    for (quarn_int32 info = 0; info <= 2; ++info)
    {
        const ConversionResult& r = ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(info);
        EXPECT_EQ(quarn_wstring(u"NumericValOutOfRange"), r.GetMessageKey());
        EXPECT_EQ(CONV_NUMERIC_OUT_OF_RANGE, r.GetConversionState());
        EXPECT_EQ(info, r.GetOverflowInfo());
        EXPECT_EQ(2, r.GetFractionalTruncationInfo());
        EXPECT_EQ(info, ConversionResult::MAKE_FRACTIONAL_TRUNCATION(info).GetFractionalTruncationInfo());
        EXPECT_EQ(info, ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(info).GetOverflowInfo());
    }
    EXPECT_NE(&ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(0), &ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(1));
    // The nearest values on either side of the range 0 to 2. The maker that returns a copy checks
    // its argument just as the shared ones do.
    for (quarn_int32 bad : {-1, 3})
    {
        EXPECT_THROW(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(bad), InvalidArgumentException);
        EXPECT_THROW(ConversionResult::MAKE_FRACTIONAL_TRUNCATION_COPY(bad), InvalidArgumentException);
        EXPECT_THROW(ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(bad), InvalidArgumentException);
    }
    EXPECT_EQ(2, ConversionResult::DSI_INVALID_MULTI_FIELD_INTERVAL_CONVERSION_RESULT().GetComponentId());
    EXPECT_EQ(CONV_INTERVAL_FIELD_OVERFLOW, ConversionResult::MAKE_INVALID_LEADING_PRECISION().GetConversionState());

    // The copy is a separate object with the same overflow info, so its address must differ from
    // that of the shared result for 1.
    AutoPtr<ConversionResult> copy = ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE_COPY(1);
    EXPECT_NE(&ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(1), copy.Get());
    EXPECT_EQ(1, copy->GetOverflowInfo());
}

TEST(StaticTablesDeathTest, SlicingACustomCheckResultEndsTheProcess)
{
    // The threadsafe style starts the test program anew for the child, which then runs this test
    // from its first line up to the death statement.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ConversionResult custom(quarn_wstring(u"Custom"), false, 3, CONV_CUSTOM_CHECK);
    // Clone() is the way to duplicate such a result, as it keeps the custom state; copy
    // construction into the base type ends the process.
    EXPECT_EQ(CONV_CUSTOM_CHECK, custom.Clone()->GetConversionState());
    EXPECT_DEATH({ ConversionResult sliced(custom); }, "Slicing a ConversionResult");
}

} // namespace QuarnStaticTablesTest
