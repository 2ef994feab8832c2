// The frame every SQL-to-C conversion shares: the result holder, the fixed
// copies, the overflow routine of multi-field intervals, and Convert's
// handling of null sources, length-only requests and results.
#include "SqlToCTestSupport.h"

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/Conversions/QrvSqlToCConverter.h"

#include <cmath>
#include <cstdint>

namespace sql_to_c_functor_test
{
using namespace sql_to_c_test;

// Exercises the conversion frame at two levels. The plain tests use the result holder and single
// routines directly, with RunRoutine passing the capacity in and reading the length back. The
// ConvertTest cases go through a converter's Convert, which works on a source and a target record
// and returns at most one result. Records keep their state between calls, so the order of steps
// within a test matters.
TEST(SqlToCFunctorTest, HolderKeepsTheLastPostOnly)
{
    ConversionResultHolder holder;
    EXPECT_EQ(nullptr, holder.GetResult());
    holder.Post(ConversionResult::MAKE_STRING_RIGHT_TRUNCATION());
    holder.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_BELOW));
    // Taking the result moves ownership to the AutoPtr and leaves the holder empty, which the last
    // check confirms.
    Quarn::Support::AutoPtr<ConversionResult> result = holder.TakeResult();
    EXPECT_EQ(OutOfRange(1), Describe(result.Get()));
    EXPECT_EQ(nullptr, holder.GetResult());
}

TEST(SqlToCFunctorTest, FixedCopiesAndTheOverflowRoutine)
{
    FixedSizeCopyFunctor<4> copy;
    // A NaN with an extra low bit set, so only a bit-for-bit copy is sure to reproduce it.
    const std::uint32_t nanBits = 0x7FC00001u;
    std::uint32_t target = 0;
    // With a null target the routine still reports its 4 bytes and writes nothing.
    Outcome outcome = RunRoutine(copy, &nanBits, 4, nullptr, 4);
    EXPECT_EQ(4, outcome.length);
    EXPECT_EQ(0u, target);
    outcome = RunRoutine(copy, &nanBits, 4, &target, 4);
    EXPECT_EQ(nanBits, target);
    EXPECT_EQ(NOTHING, outcome.posted);

    IntervalFieldOverflowFunctor overflow;
    outcome = RunRoutine(overflow, &nanBits, 4, &target, 28);
    EXPECT_EQ(28, outcome.length);
    EXPECT_EQ(FieldOverflow(2), outcome.posted);
}

class ConvertTest : public ConverterFixture
{
};

TEST_F(ConvertTest, NullSourcesAndLengthOnlyRequests)
{
    const char bytes[] = "abcdefghij";
    SqlData& source = MakeSource(SQL_VARCHAR, bytes, 10);
    char buffer[4] = { '#', '#', '#', '#' };
    SqlCData& binary = MakeTarget(SQL_C_BINARY, buffer, 4);
    AutoPtr<ISqlToCConverter> converter = MakeConverter(source, binary);

    // Ten source bytes meet a 4-byte buffer: "abcd" fills it with no terminator, and the length
    // still reports all 10.
    EXPECT_EQ(TEXT_CUT, Convert(*converter, source, binary));
    EXPECT_EQ(10, binary.GetConvertedLength());
    EXPECT_EQ(0, std::memcmp(buffer, "abcd", 4));
    EXPECT_FALSE(binary.IsNull());

    // An invalid buffer turns the same conversion into a length request: 10 again, but no
    // truncation, since nothing is cut.
    binary.SetBufferValid(false);
    EXPECT_EQ(NOTHING, Convert(*converter, source, binary));
    EXPECT_EQ(10, binary.GetConvertedLength());

    source.SetNull(true);
    // The 3 differs from the 10 left by the earlier calls, so its survival shows that a null
    // source sets the null flag without touching the length.
    binary.SetConvertedLength(3);
    EXPECT_EQ(NOTHING, Convert(*converter, source, binary));
    EXPECT_TRUE(binary.IsNull());
    EXPECT_EQ(3, binary.GetConvertedLength());
}

TEST_F(ConvertTest, TooLargeLengthBecomesNoTotal)
{
    // The converter template builds its routine from both metadata objects and the settings, then
    // calls it with this signature. This one reports only the special length.
    struct Reports
    {
        Reports(const SqlTypeMetadata&, const SqlCTypeMetadata&, IConversionSettings*) {}
        void operator()(const void*, quarn_int32, void*, quarn_int32* io_targetLength, IConversionListener*) const
        {
            *io_targetLength = SQL_TO_C_LENGTH_TOO_LARGE;
        }
    };
    const char bytes[] = "a";
    SqlData& source = MakeSource(SQL_VARCHAR, bytes, 1);
    char buffer[4];
    SqlCData& target = MakeTarget(SQL_C_CHAR, buffer, 4);
    QrvSqlToCConverter<Reports> converter(*source.GetMetadata(), *target.GetMetadata(), nullptr);
    EXPECT_EQ(NOTHING, Convert(converter, source, target));
    EXPECT_EQ(SQL_NO_TOTAL, target.GetConvertedLength());
}

TEST_F(ConvertTest, ResultsCarryTheOdbcStates)
{
    // The states an application sees for the results these routines post.
    struct Case
    {
        // A reference is enough: aggregate initialisation keeps even a bound temporary alive as
        // long as the array.
        const ConversionResult& result;
        DiagState state;
    } cases[] = {
        { ConversionResult::MAKE_STRING_RIGHT_TRUNCATION(), DIAG_STR_RIGHT_TRUNC_WARNING },
        { ConversionResult::MAKE_FRACTIONAL_TRUNCATION(1), DIAG_FRACTIONAL_TRUNC },
        { ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST(), DIAG_INVALID_CHAR_VAL_FOR_CAST },
    };
    for (const Case& c : cases)
    {
        bool isError = false;
        EXPECT_EQ(c.state, ConversionResult::MapConversionStateToDiagState(c.result.GetConversionState(), isError));
    }
    // The std::string operand makes the comparison one of characters rather than of pointers.
    EXPECT_EQ(std::string("01004"), SQLState(DIAG_STR_RIGHT_TRUNC_WARNING).GetState());
    EXPECT_EQ(std::string("01S07"), SQLState(DIAG_FRACTIONAL_TRUNC).GetState());
    EXPECT_EQ(std::string("22018"), SQLState(DIAG_INVALID_CHAR_VAL_FOR_CAST).GetState());
    EXPECT_EQ(std::string("22003"), SQLState(DIAG_NUMERIC_VAL_OUT_OF_RANGE).GetState());
}
}
