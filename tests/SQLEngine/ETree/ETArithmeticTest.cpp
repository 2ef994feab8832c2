// The arithmetic nodes built by the arithmetic factory over value feeds: the
// integer, floating and exact-numeric operations at the edges of their types,
// NULLs, division by zero, negation, joined strings, date-time and interval
// arithmetic, the refused operand types, and a hundred-thousand-term chain on
// a 1 MiB stack.
#include "ETValueTestSupport.h"
#include "SmallStackSupport.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "SQLEngine/Core/DSIExtCustomFunctorFactory.h"
#include "SQLEngine/ETree/Value/ETArithmeticExpr.h"
#include "SQLEngine/ETree/Value/ETArithmeticExprFactory.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWDayHourInterval.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

namespace QuarnETreeTest
{
namespace
{
    using Support::AutoPtr;
    using Support::SharedPtr;
    using Support::SqlTypeMetadata;
    using Support::TDWExactNumericType;

    /// The message key of the engine error a call raises, or "" for none.
    template <typename Call>
    std::string KeyOf(Call in_call)
    {
        try
        {
            in_call();
        }
        catch (const Support::ErrorException& e)
        {
            // Errors are caught by their common base class. An exception outside it passes through
            // and fails the calling test.
            return e.GetMessageKeyOrText().GetAsAnsiString(Support::ENC_UTF8);
        }
        // No error gives an empty string, which matches none of the keys expected below, so a call
        // that wrongly succeeds is noticed.
        return std::string();
    }

    /// One delivered value, held with the request that received it.
    class RowValue
    {
    public:
        explicit RowValue(SqlTypeMetadata* in_type) : m_request(new ETDataRequest(in_type, false))
        {
            m_request->SetMaxSize(-1);
        }
        ETDataRequest& Request() { return *m_request; }
        // The data belongs to the request and ends with this object. Tests that use a temporary
        // RowValue therefore read it, or copy it out with ValueOf, within the same expression.
        Support::SqlData* operator->() const { return m_request->GetSqlData(); }
        Support::SqlData& operator*() const { return *m_request->GetSqlData(); }

    private:
        // Held by pointer so that Row can return a RowValue by value while the request itself
        // stays at one address.
        AutoPtr<ETDataRequest> m_request;
    };

    // Builds a node over ValueFeed operands and fetches rows from it without any table. Compute
    // and ExactRow do both steps at once and drop the node; tests that change a feed between rows
    // or look at the node itself use Binary or the factory, and then Row.
    class ETArithmeticTest : public TypeFactoryFixture
    {
    protected:
        /// A description of the type with the precision, scale or leading precision given.
        static AutoPtr<SqlTypeMetadata> Typed(quarn_int16 in_type, quarn_int16 in_precision, quarn_int16 in_scale,
                                              bool in_unsigned = false)
        {
            AutoPtr<SqlTypeMetadata> type = Type(in_type, in_unsigned);
            type->SetPrecision(in_precision);
            type->SetScale(in_scale);
            return type;
        }

        /// The node for the operator over two operands, both of the result's type.
        static AutoPtr<ETValueExpr> Binary(QRArithmeticFnId in_op, const SqlTypeMetadata* in_type,
                                           SharedPtr<ETValueExpr> in_left, SharedPtr<ETValueExpr> in_right)
        {
            // The factory takes the result type, then a type and a node for each operand, and last
            // the data engine's functor factory. The null there selects the built-in operators.
            return ETArithmeticExprFactory::MakeNewBinaryExpr(in_op, in_type, in_type, std::move(in_left), in_type,
                                                              std::move(in_right), nullptr);
        }

        /// One row of the node into a fresh value of in_type.
        static RowValue Row(ETValueExpr& in_node, SqlTypeMetadata* in_type)
        {
            // A new request per call means no NULL flag or value is carried over. Calling this
            // again on the same node computes again from what the feeds hold by then.
            RowValue value(in_type);
            in_node.RetrieveData(value.Request());
            return value;
        }

        // Copies the value out, so the result outlives the request it came from. T must be the C++
        // type behind the SQL type of the data; nothing here checks that. NULL becomes an empty
        // optional.
        template <typename T>
        static std::optional<T> ValueOf(const Support::SqlData& in_data)
        {
            if (in_data.IsNull())
            {
                return std::nullopt;
            }
            return *static_cast<const T*>(in_data.GetBuffer());
        }

        /// l op r over T, the three types being in_type.
        template <typename T>
        static std::optional<T> Compute(QRArithmeticFnId in_op, quarn_int16 in_sqlType, bool in_unsigned,
                                        std::optional<T> in_left, std::optional<T> in_right)
        {
            AutoPtr<SqlTypeMetadata> type = Type(in_sqlType, in_unsigned);
            // An empty optional becomes a NULL feed. The others are fed as T and not as int,
            // because the caller names T explicitly, so even a literal such as 100 arrives in the
            // width of the SQL type.
            AutoPtr<ETValueExpr> node = Binary(in_op, type.Get(), in_left ? ValueFeed::Of(*in_left) : ValueFeed::Null(),
                                               in_right ? ValueFeed::Of(*in_right) : ValueFeed::Null());
            return ValueOf<T>(*Row(*node, type.Get()));
        }

        static TDWExactNumericType Exact(const char* in_text)
        {
            return TDWExactNumericType(in_text, static_cast<quarn_int32>(std::strlen(in_text)), true);
        }

        /// l op r over exact numerics, the result of in_result's type, as text.
        static std::string ExactRow(QRArithmeticFnId in_op, SqlTypeMetadata* in_result, const char* in_left,
                                    const char* in_right)
        {
            // The operands are described by the result's type but may carry more digits than it
            // has: "99.995" under NUMERIC(4,2) reaches the operator uncut, and the rounding seen
            // is that of the result.
            AutoPtr<ETValueExpr> node =
                Binary(in_op, in_result, ValueFeed::Of(Exact(in_left)), ValueFeed::Of(Exact(in_right)));
            RowValue value = Row(*node, in_result);
            // The text shows the scale as well as the value, so a result of 1 at scale 6 has to
            // read "1.000000".
            return static_cast<const TDWExactNumericType*>(value->GetBuffer())->ToString(true);
        }
    };

    TEST_F(ETArithmeticTest, IntegersAreExactOrOverflowAndDivisionTruncatesTowardZero)
    {
        using F = QRArithmeticFnId;
        const F add = QR_ARITH_ADDITION, sub = QR_ARITH_SUBTRACTION, mul = QR_ARITH_MULTIPLICATION,
                div = QR_ARITH_DIVISION;
        constexpr quarn_int64 max64 = std::numeric_limits<quarn_int64>::max();
        constexpr quarn_int64 min64 = std::numeric_limits<quarn_int64>::min();
        // Exact to the last digit, past the 53 bits of a double.
        EXPECT_EQ(1700000000000000124, *Compute<quarn_int64>(add, SQL_BIGINT, false, 1700000000000000123, 1));
        EXPECT_EQ(max64 - 1, *Compute<quarn_int64>(sub, SQL_BIGINT, false, max64, 1));
        // This is 2^62 - 2^32 + 1, well inside the range; an operation carried out in doubles
        // would lose the final 1.
        EXPECT_EQ(4611686014132420609, *Compute<quarn_int64>(mul, SQL_BIGINT, false, 2147483647, 2147483647));
        EXPECT_EQ(min64, *Compute<quarn_int64>(sub, SQL_BIGINT, false, -max64, 1));
        // 2^62 * -2 is exactly -2^63. The negative side reaches one further than the positive, so
        // a check of the magnitude against the maximum alone would refuse this valid result.
        EXPECT_EQ(min64, *Compute<quarn_int64>(mul, SQL_BIGINT, false, 4611686018427387904, -2));

        // A result past the range is refused, whatever the width and sign.
        const std::function<void()> overflows[] = {
            [&] { Compute<quarn_int64>(add, SQL_BIGINT, false, max64, 1); },
            [&] { Compute<quarn_int64>(sub, SQL_BIGINT, false, min64, 1); },
            [&] { Compute<quarn_int64>(sub, SQL_BIGINT, false, 0, min64); },
            [&] { Compute<quarn_int64>(mul, SQL_BIGINT, false, 4294967296, 4294967296); },
            [&] { Compute<quarn_int64>(mul, SQL_BIGINT, false, min64, -1); },
            [&] { Compute<quarn_int32>(add, SQL_INTEGER, false, std::numeric_limits<quarn_int32>::max(), 1); },
            [&] { Compute<quarn_int8>(mul, SQL_TINYINT, false, 100, 3); },
            [&] { Compute<quarn_uint8>(add, SQL_TINYINT, true, 255, 1); },
            [&] { Compute<quarn_uint32>(sub, SQL_INTEGER, true, 0, 1); },
            [&] { Compute<quarn_uint16>(mul, SQL_SMALLINT, true, 65535, 65535); },
        };
        // Several cases defeat a simpler check. 2^32 * 2^32 wraps to 0 in 64 bits, which looks
        // harmless; 0 - min64 is one above the maximum; 65535 * 65535 is 4,294,836,225, past even
        // the 32-bit signed int to which C++ promotes both operands.
        for (size_t i = 0; i < std::size(overflows); ++i)
        {
            EXPECT_EQ("ArithmeticOverflowError", KeyOf(overflows[i])) << i;
        }

        // Division truncates; the smallest value divided by -1 wraps to itself.
        EXPECT_EQ(-128, *Compute<quarn_int8>(div, SQL_TINYINT, false, -128, -1));
        // -3.5 is cut to -3, where rounding down would give -4. The next line has the sign on the
        // divisor and the same result.
        EXPECT_EQ(-3, *Compute<quarn_int8>(div, SQL_TINYINT, false, -7, 2));
        EXPECT_EQ(-3, *Compute<quarn_int8>(div, SQL_TINYINT, false, 7, -2));
        // Shows that the unsigned description is honoured: the same byte read as signed is -1, and
        // -1 / 2 would give 0.
        EXPECT_EQ(127, *Compute<quarn_uint8>(div, SQL_TINYINT, true, 255, 2));
        // In C++ this quotient overflows int, which is undefined and traps on x86, so the node
        // cannot leave the case to the plain operator. The 8-bit case above is different: it is
        // promoted to int, gives 128, and wraps when narrowed.
        EXPECT_EQ(std::numeric_limits<quarn_int32>::min(),
                  *Compute<quarn_int32>(div, SQL_INTEGER, false, std::numeric_limits<quarn_int32>::min(), -1));
        // Division wraps here, although min64 * -1 is refused as an overflow above. The two
        // operators differ on purpose in what they do with the same mathematical result.
        EXPECT_EQ(min64, *Compute<quarn_int64>(div, SQL_BIGINT, false, min64, -1));
        EXPECT_EQ(0, *Compute<quarn_int64>(div, SQL_BIGINT, false, 0, 5));
    }

    TEST_F(ETArithmeticTest, FloatingPointFollowsIeeeAndDividesByAnythingButZero)
    {
        // 2e308 is past the largest double, about 1.8e308. Unlike the integer types, floating
        // types deliver the infinity and raise no overflow error.
        EXPECT_TRUE(std::isinf(*Compute<double>(QR_ARITH_ADDITION, SQL_DOUBLE, false, 1e308, 1e308)));
        EXPECT_TRUE(std::isnan(*Compute<double>(QR_ARITH_SUBTRACTION, SQL_DOUBLE, false, std::nan(""), 1.0)));
        // The result has to be held as a float: 3.4e39 is past the float range but would be an
        // ordinary finite double.
        EXPECT_TRUE(std::isinf(*Compute<float>(QR_ARITH_MULTIPLICATION, SQL_REAL, false, 3.4e38f, 10.0f)));
        // The tolerance covers the rounding of 2.0e-7 to a float and of the quotient; floats near
        // 5 million are half a unit apart.
        EXPECT_NEAR(5.0e6, *Compute<float>(QR_ARITH_DIVISION, SQL_REAL, false, 1.0f, 2.0e-7f), 1.0);
        // NaN is not equal to zero, so this is no division by zero and the NaN passes through.
        EXPECT_TRUE(std::isnan(*Compute<double>(QR_ARITH_DIVISION, SQL_DOUBLE, false, 1.0, std::nan(""))));
        EXPECT_NEAR(1.0 / 3.0e-16, *Compute<double>(QR_ARITH_DIVISION, SQL_DOUBLE, false, 1.0, 3.0e-16), 1e4);
        // Divisors below the machine epsilon are no zero: 1.0 / 1e-20 is 1e20.
        EXPECT_DOUBLE_EQ(1.0e20, *Compute<double>(QR_ARITH_DIVISION, SQL_DOUBLE, false, 1.0, 1.0e-20));
        // The float counterpart: 1.0e-8 is below the float epsilon of about 1.2e-7 and still
        // divides normally.
        EXPECT_FLOAT_EQ(1.0e8f, *Compute<float>(QR_ARITH_DIVISION, SQL_REAL, false, 1.0f, 1.0e-8f));
        // The divisor is the smallest positive double. The quotient is past the range and becomes
        // infinite, which is still not reported as a division by zero.
        EXPECT_TRUE(std::isinf(*Compute<double>(QR_ARITH_DIVISION, SQL_DOUBLE, false, 1.0, 4.9e-324)));
    }

    TEST_F(ETArithmeticTest, DivisionByZeroIsAnSqlErrorUnlessAnOperandIsNull)
    {
        const std::string zero = "DivisionByZero";
        EXPECT_EQ(zero, KeyOf([] { Compute<quarn_int32>(QR_ARITH_DIVISION, SQL_INTEGER, false, 7, 0); }));
        EXPECT_EQ(zero, KeyOf([] { Compute<quarn_uint8>(QR_ARITH_DIVISION, SQL_TINYINT, true, 7, 0); }));
        // IEEE arithmetic would give infinity here. The floating types follow SQL for a zero
        // divisor, so the node has to test the divisor before dividing.
        EXPECT_EQ(zero, KeyOf([] { Compute<float>(QR_ARITH_DIVISION, SQL_REAL, false, 1.0f, 0.0f); }));
        EXPECT_EQ(zero, KeyOf([] { Compute<double>(QR_ARITH_DIVISION, SQL_DOUBLE, false, 1.0, 0.0); }));
        // Negative zero compares equal to zero, so it is refused in the same way.
        EXPECT_EQ(zero, KeyOf([] { Compute<double>(QR_ARITH_DIVISION, SQL_DOUBLE, false, 1.0, -0.0); }));
        AutoPtr<SqlTypeMetadata> numeric = Typed(SQL_NUMERIC, 10, 2);
        // A zero written with decimals is still zero: the test is on the value and not on the
        // digits or the scale.
        EXPECT_EQ(zero, KeyOf([&] { ExactRow(QR_ARITH_DIVISION, numeric.Get(), "1", "0.000"); }));

        // NULL / 0 and 5 / NULL are NULL; the divisor of a NULL dividend is still fetched.
        EXPECT_FALSE(Compute<quarn_int32>(QR_ARITH_DIVISION, SQL_INTEGER, false, std::nullopt, 0).has_value());
        // An error would escape from Compute and fail the test, so the empty optional shows both
        // that the result is NULL and that nothing was raised.
        EXPECT_FALSE(Compute<quarn_int32>(QR_ARITH_DIVISION, SQL_INTEGER, false, 5, std::nullopt).has_value());
    }

    TEST_F(ETArithmeticTest, BothOperandsAreFetchedOnEveryRowAndNullLeavesTheRestOfTheOutputAlone)
    {
        AutoPtr<SqlTypeMetadata> type = Type(SQL_INTEGER);
        // Each feed is owned by the node; these pointers look into it for setting values and
        // reading counters, and are valid as long as the node is.
        ValueFeed* left = nullptr;
        ValueFeed* right = nullptr;
        AutoPtr<ETValueExpr> node = Binary(QR_ARITH_ADDITION, type.Get(), ValueFeed::Null(&left), ValueFeed::Of(2, &right));
        // Made directly and not through Row, because the test needs to put a value into the output
        // beforehand and to reuse the same output for a second row.
        ETDataRequest request(type.Get(), false);
        *static_cast<quarn_int32*>(request.GetSqlData()->GetBuffer()) = 99;
        node->RetrieveData(request);
        EXPECT_TRUE(request.GetSqlData()->IsNull());
        // For a NULL result just the flag is written. A caller must look at the flag first, since
        // the buffer still holds whatever was there before.
        EXPECT_EQ(99, *static_cast<quarn_int32*>(request.GetSqlData()->GetBuffer()));
        EXPECT_EQ(1, left->m_retrieves);
        // The right operand is fetched although the NULL on the left has already settled the
        // result. An operand that must be read once per row can rely on this.
        EXPECT_EQ(1, right->m_retrieves);

        // The next row starts clean: the operand NULL flags are reset first.
        left->Set(quarn_int32(40));
        // Clearing the output's flag is the caller's part; the node resets the flags of its own
        // operands.
        request.GetSqlData()->SetNull(false);
        node->RetrieveData(request);
        EXPECT_FALSE(request.GetSqlData()->IsNull());
        EXPECT_EQ(42, *static_cast<quarn_int32*>(request.GetSqlData()->GetBuffer()));
    }

    TEST_F(ETArithmeticTest, ExactResultsAreRoundedToTheScaleAndHeldToThePrecision)
    {
        AutoPtr<SqlTypeMetadata> numeric52 = Typed(SQL_NUMERIC, 5, 2);
        AutoPtr<SqlTypeMetadata> decimal52 = Typed(SQL_DECIMAL, 5, 2);
        // The largest value of the type: five digits, three of them before the point. The next
        // step up fails.
        EXPECT_EQ("999.99", ExactRow(QR_ARITH_ADDITION, numeric52.Get(), "999.98", "0.01"));
        // The error names the type it meets, the digits found, and the
        // type's digits in all and before the point.
        EXPECT_EQ((std::vector<std::string>{"NUMERIC(5,2)", "6", "5", "3"}), ParametersOf<QRSqlEngineException>([&] {
                      // The sum is 1000.00, six digits where the type has five. The last parameter
                      // is 5 - 2 = 3, the digits it has before the point.
                      ExactRow(QR_ARITH_ADDITION, numeric52.Get(), "999.99", "0.01");
                  }));
        // DECIMAL too: a type capped at 38 digits overflows rather than
        // handing out a value wider than its description.
        EXPECT_EQ((std::vector<std::string>{"DECIMAL(5,2)", "6", "5", "3"}), ParametersOf<QRSqlEngineException>([&] {
                      ExactRow(QR_ARITH_ADDITION, decimal52.Get(), "999.99", "0.01");
                  }));
        AutoPtr<SqlTypeMetadata> decimal3810 = Typed(SQL_DECIMAL, 38, 10);
        const char* widest = "9999999999999999999999999999.9999999999";
        EXPECT_EQ("ExactResultOverflow",
                  KeyOf([&] { ExactRow(QR_ARITH_ADDITION, decimal3810.Get(), widest, "0.0000000001"); }));
        // Adding one unit in the last place carries through the 38 nines to 10^28, which with ten
        // decimals takes 39 digits. 38 - 10 leaves 28 before the point.
        EXPECT_EQ((std::vector<std::string>{"DECIMAL(38,10)", "39", "38", "28"}), ParametersOf<QRSqlEngineException>([&] {
                      ExactRow(QR_ARITH_ADDITION, decimal3810.Get(), widest, "0.0000000001");
                  }));
        // One unit less on the left gives the widest value itself, so the limit is tested from
        // both sides.
        EXPECT_EQ(widest, ExactRow(QR_ARITH_ADDITION, decimal3810.Get(), "9999999999999999999999999999.9999999998",
                                   "0.0000000001"));

        // Rounding happens before the digits are counted: 99.995 needs five.
        AutoPtr<SqlTypeMetadata> numeric42 = Typed(SQL_NUMERIC, 4, 2);
        // 99.995 rounds to 100.00, five digits against a precision of four. Subtracting 0 is a way
        // to send a value through the rounding unchanged.
        EXPECT_EQ((std::vector<std::string>{"NUMERIC(4,2)", "5", "4", "2"}), ParametersOf<QRSqlEngineException>([&] {
                      ExactRow(QR_ARITH_SUBTRACTION, numeric42.Get(), "99.995", "0");
                  }));
        // This operand also has five digits but rounds down to 99.99, which fits. The digits of
        // the operands do not count, those of the rounded result do.
        EXPECT_EQ("99.99", ExactRow(QR_ARITH_SUBTRACTION, numeric42.Get(), "99.994", "0"));

        // Products and quotients round half away from zero.
        AutoPtr<SqlTypeMetadata> scale1 = Typed(SQL_NUMERIC, 10, 1);
        AutoPtr<SqlTypeMetadata> scale2 = Typed(SQL_NUMERIC, 10, 2);
        // The exact product is 0.49. It is rounded and not cut, which would leave 0.4.
        EXPECT_EQ("0.5", ExactRow(QR_ARITH_MULTIPLICATION, scale1.Get(), "0.7", "0.7"));
        // -0.25 is a tie: away from zero gives -0.3, where rounding to the even digit would give
        // -0.2.
        EXPECT_EQ("-0.3", ExactRow(QR_ARITH_MULTIPLICATION, scale1.Get(), "-0.5", "0.5"));
        EXPECT_EQ("0.7", ExactRow(QR_ARITH_DIVISION, scale1.Get(), "2", "3"));
        EXPECT_EQ("-0.33", ExactRow(QR_ARITH_DIVISION, scale2.Get(), "-1", "3"));
        EXPECT_EQ("-0.67", ExactRow(QR_ARITH_DIVISION, scale2.Get(), "-2", "3"));
        EXPECT_EQ("0.25", ExactRow(QR_ARITH_DIVISION, scale2.Get(), "1", "4"));
        EXPECT_EQ("-0.13", ExactRow(QR_ARITH_DIVISION, scale2.Get(), "1", "-8"));  // a half goes away from zero
    }

    TEST_F(ETArithmeticTest, ExactResultsPastTheEngineDigitsNameTheirTypeAndLongProductsRound)
    {
        AutoPtr<SqlTypeMetadata> decimal3810 = Typed(SQL_DECIMAL, 38, 10);
        AutoPtr<SqlTypeMetadata> decimal386 = Typed(SQL_DECIMAL, 38, 6);
        // Operands are made from repeated digits so that their lengths are known: 134 whole digits
        // is the longest operand used, and the fractions have 100 and 60 decimals.
        const std::string ones134(134, '1');
        const std::string fraction100 = "0." + std::string(100, '1');
        const std::string fraction60 = "0." + std::string(60, '1');
        // Operands the engine holds whose exact result needs more than its
        // 134 digits on the way: each fails as its type's overflow.
        struct Overflow
        {
            QRArithmeticFnId m_operator;
            std::string m_left;
            std::string m_right;
        };
        // The 134 whole digits face a type with room for 28. Held exactly, the sum with 0.5 takes
        // 135 digits and the one with the 60-digit fraction 194, and dividing by 0.001 lengthens
        // the whole part to 137.
        const Overflow overflows[] = {
            {QR_ARITH_ADDITION, ones134, "1"},
            {QR_ARITH_ADDITION, ones134, "0.5"},
            {QR_ARITH_ADDITION, ones134, fraction60},
            {QR_ARITH_SUBTRACTION, fraction100, ones134},
            {QR_ARITH_MULTIPLICATION, ones134, "2"},
            {QR_ARITH_MULTIPLICATION, ones134, fraction100},
            {QR_ARITH_DIVISION, ones134, "0.001"},
        };
        for (const Overflow& test : overflows)
        {
            const std::vector<std::string> parameters = ParametersOf<QRSqlEngineException>(
                [&] { ExactRow(test.m_operator, decimal3810.Get(), test.m_left.c_str(), test.m_right.c_str()); });
            // Stops the test before the indexing below when no error, or a different one, was
            // raised. The message names the operands, since the loop runs over several cases.
            ASSERT_EQ(4u, parameters.size()) << test.m_left << " " << test.m_right;
            EXPECT_EQ("DECIMAL(38,10)", parameters[0]);
            // Just the lower bound is checked. The number of digits found may depend on how far
            // the operation got, but an overflow of this type must report more than 38.
            EXPECT_LT(38, std::stoi(parameters[1]));
        }
        // A product of more exact digits than the engine holds, rounded to
        // its scale from the operands' leading digits.
        EXPECT_EQ("0.012346", ExactRow(QR_ARITH_MULTIPLICATION, decimal386.Get(), fraction100.c_str(), fraction100.c_str()));
        // The square of 0.111... is 0.0123456790..., rounded up at the sixth decimal. With a
        // negative operand the digits are the same and only the sign changes, so rounding works on
        // the magnitude.
        EXPECT_EQ("-0.012346",
                  ExactRow(QR_ARITH_MULTIPLICATION, decimal386.Get(), ("-" + fraction100).c_str(), fraction100.c_str()));
        const std::string ninetyNines = "0." + std::string(90, '9');
        // The exact square is 1 - 2e-90 + 1e-180, with 180 decimals. Rounding it has to carry
        // through the nines into the whole part.
        EXPECT_EQ("1.000000", ExactRow(QR_ARITH_MULTIPLICATION, decimal386.Get(), ninetyNines.c_str(), ninetyNines.c_str()));
        // The right factor is 1 + 1e-100, so the product differs from the left operand far below
        // the scale. Exactly it takes 20 whole digits and 19 + 100 decimals, 139 in all, five more
        // than the engine holds.
        EXPECT_EQ("12345678901234567890.123457",
                  ExactRow(QR_ARITH_MULTIPLICATION, decimal386.Get(), "12345678901234567890.1234567890123456789",
                           ("1." + std::string(99, '0') + "1").c_str()));
    }

    TEST_F(ETArithmeticTest, NegationRefusesTheSmallestSignedValueAndUnsignedTypes)
    {
        // T is taken from the argument and used for both the feed and the result, so the value
        // must be passed in the C++ type of the SQL type. That is why the calls write
        // quarn_int8(-128): a bare -128 would be an int.
        auto negate = [](quarn_int16 in_sqlType, auto in_value) {
            using T = decltype(in_value);
            AutoPtr<SqlTypeMetadata> type = Type(in_sqlType);
            AutoPtr<ETValueExpr> node = ETArithmeticExprFactory::MakeNewUnaryExpr(type.Get(), ValueFeed::Of(in_value), nullptr);
            // Checked inside the helper, so each type negated through it is also checked for its
            // node type.
            EXPECT_EQ(ET_NT_UNARY_ARITHMETIC, node->GetNodeType());
            return ValueOf<T>(*Row(*node, type.Get()));
        };
        const std::string minimum = "NegateMinSignedIntegerError";
        // The negation, 128, is one above the largest signed byte. Division by -1 wraps in this
        // situation, negation raises an error.
        EXPECT_EQ(minimum, KeyOf([&] { negate(SQL_TINYINT, quarn_int8(-128)); }));
        EXPECT_EQ(minimum, KeyOf([&] { negate(SQL_SMALLINT, quarn_int16(-32768)); }));
        EXPECT_EQ(minimum, KeyOf([&] { negate(SQL_INTEGER, std::numeric_limits<quarn_int32>::min()); }));
        EXPECT_EQ(minimum, KeyOf([&] { negate(SQL_BIGINT, std::numeric_limits<quarn_int64>::min()); }));
        EXPECT_EQ(127, *negate(SQL_TINYINT, quarn_int8(-127)));
        EXPECT_EQ(-std::numeric_limits<quarn_int64>::max(), *negate(SQL_BIGINT, std::numeric_limits<quarn_int64>::max()));
        // Read from the sign bit because -0.0 equals 0.0 in a comparison. A negation written as
        // 0.0 - x would give +0.0 and fail here.
        EXPECT_TRUE(std::signbit(*negate(SQL_DOUBLE, 0.0)));
        EXPECT_TRUE(std::isinf(*negate(SQL_REAL, std::numeric_limits<float>::infinity())));

        // A NULL smallest value is just NULL.
        AutoPtr<SqlTypeMetadata> tiny = Type(SQL_TINYINT);
        AutoPtr<ETValueExpr> nullNode = ETArithmeticExprFactory::MakeNewUnaryExpr(tiny.Get(), ValueFeed::Null(), nullptr);
        EXPECT_TRUE(Row(*nullNode, tiny.Get())->IsNull());

        // An unsigned value has no negation: the statement's own error.
        AutoPtr<SqlTypeMetadata> unsignedSmall = Type(SQL_SMALLINT, true);
        EXPECT_EQ("InvalidArithmeticOperandType", KeyOf([&] {
                      // Raised while the node is built: no row is fetched, so the refusal depends
                      // on the type alone and not on the value 1.
                      ETArithmeticExprFactory::MakeNewUnaryExpr(unsignedSmall.Get(), ValueFeed::Of(quarn_uint16(1)), nullptr);
                  }));

        // Exact numerics keep their scale; dates negate their year, and a
        // 29 February has no negated year.
        AutoPtr<SqlTypeMetadata> numeric = Typed(SQL_NUMERIC, 10, 2);
        AutoPtr<ETValueExpr> exact =
            ETArithmeticExprFactory::MakeNewUnaryExpr(numeric.Get(), ValueFeed::Of(Exact("12.50")), nullptr);
        // The trailing zero is expected as well, so the scale of 2 survives the negation.
        EXPECT_EQ("-12.50", static_cast<const TDWExactNumericType*>(Row(*exact, numeric.Get())->GetBuffer())->ToString(true));
        AutoPtr<SqlTypeMetadata> date = Type(SQL_TYPE_DATE);
        AutoPtr<ETValueExpr> negated =
            ETArithmeticExprFactory::MakeNewUnaryExpr(date.Get(), ValueFeed::Of(Support::TDWDate(2020, 1, 15)), nullptr);
        EXPECT_EQ(-2020, ValueOf<Support::TDWDate>(*Row(*negated, date.Get()))->Year);
        AutoPtr<ETValueExpr> leap =
            ETArithmeticExprFactory::MakeNewUnaryExpr(date.Get(), ValueFeed::Of(Support::TDWDate(2000, 2, 29)), nullptr);
        // The node is built without complaint and the error comes with the row, because it depends
        // on the date: the same type with 15 January works above.
        EXPECT_EQ("InvalidDateValue", KeyOf([&] { Row(*leap, date.Get()); }));
    }

    TEST_F(ETArithmeticTest, PlusJoinsStringsDroppingOneTrailingNulOfTheLeftValueOnly)
    {
        struct Case
        {
            quarn_int16 m_type;
            std::string m_left;
            std::string m_right;
            std::string m_joined;
        };
        using namespace std::string_literals;
        // The literals with the s suffix keep their embedded NULs; a plain character pointer would
        // end at the first one. The unit that may be dropped depends on the type: treating "A",
        // the bytes 41 00, as VARCHAR would tear off the second half of its code unit.
        const Case cases[] = {
            {SQL_VARCHAR, "ab", "cd", "abcd"},
            {SQL_VARCHAR, "", "x", "x"},
            {SQL_VARCHAR, "x", "", "x"},
            {SQL_VARCHAR, "a\0"s, "b", "ab"},
            {SQL_VARCHAR, "a\0\0"s, "b", "a\0b"s},
            {SQL_VARCHAR, "a", "b\0"s, "ab\0"s},
            // UTF-16LE: a last code unit 00 00 goes, "A" (41 00) stays.
            {SQL_WVARCHAR, "A\0\0\0"s, "B\0"s, "A\0B\0"s},
            {SQL_WVARCHAR, "A\0"s, "B\0"s, "A\0B\0"s},
        };
        // The NUL at the end of the right value is kept, as in "a" + "b\0". It ends the joined
        // value and does not get between the two parts.
        for (const Case& c : cases)
        {
            AutoPtr<SqlTypeMetadata> type = Type(c.m_type);
            AutoPtr<ETValueExpr> node = Binary(QR_ARITH_ADDITION, type.Get(), ValueFeed::Text(c.m_left), ValueFeed::Text(c.m_right));
            EXPECT_EQ(ET_NT_ADD, node->GetNodeType());
            EXPECT_EQ("ETBinaryArithmeticExpr +", node->GetLogString().GetAsAnsiString(Support::ENC_UTF8));
            RowValue value = Row(*node, type.Get());
            // The length comes from the delivered value, so NULs inside or at the end take part in
            // the comparison.
            EXPECT_EQ(c.m_joined, std::string(static_cast<const char*>(value->GetBuffer()), value->GetLength()))
                << c.m_left.size() << " + " << c.m_right.size();
        }
        // A value longer than the declared length is delivered whole; NULL joins to NULL.
        AutoPtr<SqlTypeMetadata> narrow = Type(SQL_VARCHAR);
        narrow->SetLengthOrIntervalPrecision(3);
        AutoPtr<ETValueExpr> longer = Binary(QR_ARITH_ADDITION, narrow.Get(), ValueFeed::Text(std::string(300, 'a')),
                                             ValueFeed::Text(std::string(300, 'b')));
        // 300 + 300 bytes against a declared length of 3: the declaration neither cuts the value
        // nor raises an error in this node.
        EXPECT_EQ(600u, Row(*longer, narrow.Get())->GetLength());
        AutoPtr<ETValueExpr> withNull = Binary(QR_ARITH_ADDITION, narrow.Get(), ValueFeed::Text("ab"), ValueFeed::Null());
        EXPECT_TRUE(Row(*withNull, narrow.Get())->IsNull());
    }

    TEST_F(ETArithmeticTest, RefusedOperandTypesAreSqlErrorsNamingTypesAndOperator)
    {
        AutoPtr<SqlTypeMetadata> text = Type(SQL_VARCHAR);
        const std::string name = text->GetTypeName().GetAsAnsiString(Support::ENC_UTF8);
        // The text type appears twice because both operands have it. The error is raised by the
        // factory call, before a row is asked for.
        EXPECT_EQ((std::vector<std::string>{name, name, "subtraction"}), ParametersOf<QRSqlErrorException>([&] {
                      Binary(QR_ARITH_SUBTRACTION, text.Get(), ValueFeed::Text("a"), ValueFeed::Text("b"));
                  }));
        EXPECT_EQ("InvalidArithmeticOperandType", KeyOf([&] {
                      ETArithmeticExprFactory::MakeNewUnaryExpr(text.Get(), ValueFeed::Text("a"), nullptr);
                  }));
        AutoPtr<SqlTypeMetadata> bit = Type(SQL_BIT);
        EXPECT_EQ("InvalidBinaryArithmeticOperandType", KeyOf([&] {
                      Binary(QR_ARITH_ADDITION, bit.Get(), ValueFeed::Of(quarn_uint8(1)), ValueFeed::Of(quarn_uint8(1)));
                  }));
        AutoPtr<SqlTypeMetadata> guid = Type(SQL_GUID);
        // A GUID is refused under another key than BIT: one is a type that arithmetic does not
        // handle here, the other a pair that the operator does not take. The text feeds do not
        // matter, since the operands are never read.
        EXPECT_EQ("InvalidSqlDataType", KeyOf([&] {
                      Binary(QR_ARITH_ADDITION, guid.Get(), ValueFeed::Text("a"), ValueFeed::Text("b"));
                  }));
        AutoPtr<SqlTypeMetadata> date = Type(SQL_TYPE_DATE);
        AutoPtr<SqlTypeMetadata> time = Type(SQL_TYPE_TIME);
        AutoPtr<SqlTypeMetadata> integer = Type(SQL_INTEGER);
        // Dates take day counts by addition and subtraction, as other tests show, but have no
        // quotient. The result type being a date does not help.
        EXPECT_EQ("InvalidBinaryArithmeticOperandType", KeyOf([&] {
                      ETArithmeticExprFactory::MakeNewBinaryExpr(QR_ARITH_DIVISION, date.Get(), date.Get(),
                                                                 ValueFeed::Of(Support::TDWDate(2020, 1, 1)),
                                                                 integer.Get(), ValueFeed::Of(2), nullptr);
                  }));
        // A time has no day count.
        EXPECT_EQ("InvalidBinaryArithmeticOperandType", KeyOf([&] {
                      ETArithmeticExprFactory::MakeNewBinaryExpr(QR_ARITH_ADDITION, time.Get(), time.Get(),
                                                                 ValueFeed::Of(Support::TDWTime()), integer.Get(),
                                                                 ValueFeed::Of(2), nullptr);
                  }));
        // A null operand is refused before anything is built.
        EXPECT_THROW(Binary(QR_ARITH_ADDITION, integer.Get(), SharedPtr<ETValueExpr>(), ValueFeed::Of(1)),
                     QRInvalidArgumentException);
        // The check is made for the single operand of a negation too, and as an argument error,
        // not as an SQL error of the statement.
        EXPECT_THROW(ETArithmeticExprFactory::MakeNewUnaryExpr(integer.Get(), SharedPtr<ETValueExpr>(), nullptr),
                     QRInvalidArgumentException);
    }

    TEST_F(ETArithmeticTest, NodesReportTheirOperatorAndAskTheRightOperandOnlyWhenNeeded)
    {
        AutoPtr<SqlTypeMetadata> type = Type(SQL_INTEGER);
        // The log text for division ends in one backslash; it is doubled here because of the C++
        // literal.
        const struct
        {
            QRArithmeticFnId m_op;
            ETNodeType m_type;
            const char* m_log;
        } cases[] = {{QR_ARITH_ADDITION, ET_NT_ADD, "ETBinaryArithmeticExpr +"},
                     {QR_ARITH_SUBTRACTION, ET_NT_SUBTRACT, "ETBinaryArithmeticExpr -"},
                     {QR_ARITH_MULTIPLICATION, ET_NT_MULTIPLY, "ETBinaryArithmeticExpr *"},
                     {QR_ARITH_DIVISION, ET_NT_DIVIDE, "ETBinaryArithmeticExpr \\"}};
        for (const auto& c : cases)
        {
            ValueFeed* left = nullptr;
            ValueFeed* right = nullptr;
            AutoPtr<ETValueExpr> node = Binary(c.m_op, type.Get(), ValueFeed::Of(1, &left), ValueFeed::Of(1, &right));
            EXPECT_EQ(c.m_type, node->GetNodeType());
            EXPECT_EQ(c.m_log, node->GetLogString().GetAsAnsiString(Support::ENC_UTF8));
            EXPECT_EQ(2u, node->GetChildCount());
            // The child is the feed that was passed in, the very same object and not a copy or a
            // wrapper.
            EXPECT_EQ(left, node->GetChild(0));
            // The two operands have the indexes 0 and 1; the child count itself is already out of
            // range.
            EXPECT_THROW(node->GetChild(2), QRInvalidArgumentException);
            EXPECT_FALSE(node->IsConstant());
            // The left feed is not constant, which settles the answer, so the right one has not
            // been asked at all. Once both are marked constant, so is the node.
            EXPECT_EQ(0, right->m_isConstantCalls);
            left->m_constant = true;
            right->m_constant = true;
            EXPECT_TRUE(node->IsConstant());
            node->Open();
            node->Reset();
            node->Close();
            // Two opens in total, written as the sum less one. Open, Reset and Close on the node
            // are passed on to the operands.
            EXPECT_EQ(1, left->m_opens + right->m_opens - 1);
            EXPECT_EQ(1, right->m_resets);
            EXPECT_EQ(1, right->m_closes);
        }
    }

    /// Counts what the data engine's functor sees.
    class CountingFunctor : public ETCustomArithmeticFunctor
    {
    public:
        explicit CountingFunctor(int* io_calls) : m_calls(io_calls) {}
        bool operator()(ETDataRequest& io_dataRequest) override
        {
            // Counts the call and then writes a fixed 7, a value that the operands in the test
            // could not produce by adding, so a result of 7 must have come from here.
            ++*m_calls;
            *static_cast<quarn_int32*>(io_dataRequest.GetSqlData()->GetBuffer()) = 7;
            return false;
        }

    private:
        // Points to the counter inside the factory, so the factory has to outlive the nodes that
        // own these functors. The test declares it first for that reason.
        int* m_calls;
    };

    // Supplies a functor for whatever operator and types it is asked about. The functor is handed
    // over through the out parameter, and binary and unary functors count into the same counter.
    class CustomFactory : public DSIExtCustomFunctorFactory
    {
    public:
        void CreateBinaryArithmeticFunctor(AutoPtr<ETCustomArithmeticFunctor>& out_functor, QRArithmeticFnId,
                                           const SqlTypeMetadata*) override
        {
            out_functor.Reset(new CountingFunctor(&m_calls));
        }
        void CreateUnaryArithmeticFunctor(AutoPtr<ETCustomArithmeticFunctor>& out_functor,
                                          const SqlTypeMetadata*) override
        {
            out_functor.Reset(new CountingFunctor(&m_calls));
        }
        int m_calls = 0;
    };

    TEST_F(ETArithmeticTest, ADataEnginesOperatorIsUsedForAnyTypeAndSeesNullsOfTwoOperandsOnly)
    {
        CustomFactory engine;
        AutoPtr<SqlTypeMetadata> bit = Type(SQL_BIT);
        AutoPtr<SqlTypeMetadata> integer = Type(SQL_INTEGER);
        // BIT + BIT, which the built-in table refuses.
        AutoPtr<ETValueExpr> binary = ETArithmeticExprFactory::MakeNewBinaryExpr(
            QR_ARITH_ADDITION, integer.Get(), bit.Get(), ValueFeed::Null(), bit.Get(), ValueFeed::Of(quarn_uint8(1)),
            &engine);
        // The left operand is NULL and the result is still 7: for two operands the functor is
        // called regardless and decides by itself what a NULL means.
        EXPECT_EQ(7, *ValueOf<quarn_int32>(*Row(*binary, integer.Get())));
        EXPECT_EQ(1, engine.m_calls);
        AutoPtr<ETValueExpr> unary = ETArithmeticExprFactory::MakeNewUnaryExpr(integer.Get(), ValueFeed::Null(), &engine);
        EXPECT_TRUE(Row(*unary, integer.Get())->IsNull());
        // The count has not moved. For a single operand the node answers NULL itself and the
        // functor is not called, so it need not handle NULL.
        EXPECT_EQ(1, engine.m_calls);
        // The default factory supplies nothing: the built-in node.
        DSIExtCustomFunctorFactory standard;
        AutoPtr<ETValueExpr> builtIn = ETArithmeticExprFactory::MakeNewBinaryExpr(
            QR_ARITH_ADDITION, integer.Get(), integer.Get(), ValueFeed::Of(1), integer.Get(), ValueFeed::Of(2), &standard);
        EXPECT_EQ(3, *ValueOf<quarn_int32>(*Row(*builtIn, integer.Get())));
    }

    TEST_F(ETArithmeticTest, DatesAndTimestampsMoveByDaysAndTheirDifferenceIsADayCount)
    {
        AutoPtr<SqlTypeMetadata> date = Type(SQL_TYPE_DATE);
        AutoPtr<SqlTypeMetadata> stamp = Type(SQL_TYPE_TIMESTAMP);
        AutoPtr<SqlTypeMetadata> small = Type(SQL_SMALLINT);
        AutoPtr<SqlTypeMetadata> big = Type(SQL_BIGINT);
        AutoPtr<SqlTypeMetadata> dbl = Type(SQL_DOUBLE);
        // Narrows plain ints to the field types of TDWDate, so the calls below can use simple
        // literals. The caller keeps them in range.
        auto date2 = [](int y, int m, int d) {
            return Support::TDWDate(static_cast<quarn_int16>(y), static_cast<quarn_uint16>(m), static_cast<quarn_uint16>(d));
        };

        // 5 + date is built as date + 5: the date is the first child.
        ValueFeed* day = nullptr;
        AutoPtr<ETValueExpr> exchanged = ETArithmeticExprFactory::MakeNewBinaryExpr(
            QR_ARITH_ADDITION, date.Get(), small.Get(), ValueFeed::Of(quarn_int16(5)), date.Get(),
            ValueFeed::Of(date2(2020, 1, 1), &day), nullptr);
        // The date was passed as the right operand and is now the first child, so code that looks
        // at the children must not assume the written order.
        EXPECT_EQ(day, exchanged->GetChild(0));
        EXPECT_TRUE(date2(2020, 1, 6) == *ValueOf<Support::TDWDate>(*Row(*exchanged, date.Get())));

        // Going back one day from 1 March 2020 has to find the leap day. The order matters for
        // subtraction, so the date is on the left here.
        AutoPtr<ETValueExpr> back = ETArithmeticExprFactory::MakeNewBinaryExpr(
            QR_ARITH_SUBTRACTION, date.Get(), date.Get(), ValueFeed::Of(date2(2020, 3, 1)), small.Get(),
            ValueFeed::Of(quarn_int16(1)), nullptr);
        EXPECT_TRUE(date2(2020, 2, 29) == *ValueOf<Support::TDWDate>(*Row(*back, date.Get())));

        // The year is stored in 16 signed bits, and 32767 is the largest it can hold. One more day
        // would need the year 32768, so the row fails instead of wrapping to a negative year.
        AutoPtr<ETValueExpr> past = ETArithmeticExprFactory::MakeNewBinaryExpr(
            QR_ARITH_ADDITION, date.Get(), date.Get(), ValueFeed::Of(date2(32767, 12, 31)), big.Get(),
            ValueFeed::Of(quarn_int64(1)), nullptr);
        EXPECT_EQ("InvalidDateValue", KeyOf([&] { Row(*past, date.Get()); }));

        // The time of day stays when a timestamp moves by days.
        Support::TDWTimestamp evening;
        evening.Year = 2020;
        evening.Month = 12;
        evening.Day = 31;
        evening.Hour = 23;
        evening.Minute = 59;
        evening.Second = 59;
        evening.Fraction = 500000000;
        // One day after 31 December moves the month and the year too, while 23:59:59 and the half
        // second are expected unchanged.
        AutoPtr<ETValueExpr> nextDay = ETArithmeticExprFactory::MakeNewBinaryExpr(
            QR_ARITH_ADDITION, stamp.Get(), stamp.Get(), ValueFeed::Of(evening), small.Get(),
            ValueFeed::Of(quarn_int16(1)), nullptr);
        Support::TDWTimestamp moved = *ValueOf<Support::TDWTimestamp>(*Row(*nextDay, stamp.Get()));
        EXPECT_EQ(2021, moved.Year);
        EXPECT_EQ(1, moved.Day);
        EXPECT_EQ(23, moved.Hour);
        EXPECT_EQ(500000000u, moved.Fraction);

        // Days between dates, also between a date and a timestamp.
        AutoPtr<ETValueExpr> between = ETArithmeticExprFactory::MakeNewBinaryExpr(
            QR_ARITH_SUBTRACTION, dbl.Get(), date.Get(), ValueFeed::Of(date2(2000, 2, 28)), date.Get(),
            ValueFeed::Of(date2(2000, 3, 1)), nullptr);
        // Left minus right: 28 February comes before 1 March, hence the minus, and 2000 has a 29
        // February in between, hence two days and not one.
        EXPECT_EQ(-2.0, *ValueOf<double>(*Row(*between, dbl.Get())));
        AutoPtr<ETValueExpr> mixed = ETArithmeticExprFactory::MakeNewBinaryExpr(
            QR_ARITH_SUBTRACTION, dbl.Get(), date.Get(), ValueFeed::Of(date2(2021, 1, 2)), stamp.Get(),
            ValueFeed::Of(evening), nullptr);
        // The time of day is left out of the count: 31 December to 2 January is two days, although
        // barely more than 24 hours lie between 23:59:59.5 and midnight.
        EXPECT_EQ(2.0, *ValueOf<double>(*Row(*mixed, dbl.Get())));
    }

    TEST_F(ETArithmeticTest, DateTimesMoveByTheIntervalKindsThatFitThem)
    {
        AutoPtr<SqlTypeMetadata> date = Type(SQL_TYPE_DATE);
        AutoPtr<SqlTypeMetadata> time = Type(SQL_TYPE_TIME);
        AutoPtr<SqlTypeMetadata> stamp = Type(SQL_TYPE_TIMESTAMP);
        AutoPtr<SqlTypeMetadata> month = Type(SQL_INTERVAL_MONTH);
        AutoPtr<SqlTypeMetadata> hour = Type(SQL_INTERVAL_HOUR);
        AutoPtr<SqlTypeMetadata> second = Type(SQL_INTERVAL_SECOND);
        // The precision gives the unit of the interval's fraction. At precision 1 it counts
        // tenths, so the fraction 5 used below is half a second; at precision 9 it would be 5
        // nanoseconds.
        second->SetPrecision(1);

        // January 31 plus a month is the last day of February.
        AutoPtr<ETValueExpr> endOfMonth = ETArithmeticExprFactory::MakeNewBinaryExpr(
            QR_ARITH_ADDITION, date.Get(), date.Get(), ValueFeed::Of(Support::TDWDate(2020, 1, 31)), month.Get(),
            ValueFeed::Of(Support::TDWSingleFieldInterval(1, false)), nullptr);
        // 31 February does not exist, so the day is reduced to the last one of the month, 29 in
        // 2020. Negating 29 February in the other test raises an error and does not adjust the
        // day.
        EXPECT_TRUE(Support::TDWDate(2020, 2, 29) == *ValueOf<Support::TDWDate>(*Row(*endOfMonth, date.Get())));

        // An hour plus a time wraps around midnight, whichever side it is on.
        Support::TDWTime late;
        late.Hour = 23;
        late.Minute = 30;
        ValueFeed* clock = nullptr;
        AutoPtr<ETValueExpr> wrapped = ETArithmeticExprFactory::MakeNewBinaryExpr(
            QR_ARITH_ADDITION, time.Get(), hour.Get(), ValueFeed::Of(Support::TDWSingleFieldInterval(1, false)),
            time.Get(), ValueFeed::Of(late, &clock), nullptr);
        // The time was passed second and becomes the first child, as the date does when a number
        // is added to it.
        EXPECT_EQ(clock, wrapped->GetChild(0));
        Support::TDWTime after = *ValueOf<Support::TDWTime>(*Row(*wrapped, time.Get()));
        // 23:30 plus an hour is 24:30, taken as 00:30. A time has no date into which the day could
        // be carried, so it is dropped without an error.
        EXPECT_EQ(0, after.Hour);
        EXPECT_EQ(30, after.Minute);

        // Minus a negative half second moves forward; minus a positive half
        // second moves back by the nanoseconds alone.
        Support::TDWTimestamp noon;
        noon.Year = 2020;
        noon.Month = 1;
        noon.Day = 1;
        noon.Hour = 12;
        AutoPtr<ETValueExpr> earlier = ETArithmeticExprFactory::MakeNewBinaryExpr(
            QR_ARITH_SUBTRACTION, stamp.Get(), stamp.Get(), ValueFeed::Of(noon), second.Get(),
            ValueFeed::Of(Support::TDWSecondInterval(0, 5, false)), nullptr);
        Support::TDWTimestamp before = *ValueOf<Support::TDWTimestamp>(*Row(*earlier, stamp.Get()));
        // Noon less half a second borrows through the seconds, minutes and hours, giving 11:59:59
        // and 500,000,000 nanoseconds.
        EXPECT_EQ(11, before.Hour);
        EXPECT_EQ(59, before.Second);
        EXPECT_EQ(500000000u, before.Fraction);

        // A date has no hours; a time has no days.
        EXPECT_EQ("InvalidBinaryArithmeticOperandType", KeyOf([&] {
                      ETArithmeticExprFactory::MakeNewBinaryExpr(QR_ARITH_ADDITION, date.Get(), date.Get(),
                                                                 ValueFeed::Of(Support::TDWDate(2020, 1, 1)), hour.Get(),
                                                                 ValueFeed::Of(Support::TDWSingleFieldInterval(1, false)),
                                                                 nullptr);
                  }));
        AutoPtr<SqlTypeMetadata> days = Type(SQL_INTERVAL_DAY);
        // The same interval class carries hours above and days here. The refusal follows from the
        // SQL type of the interval, not from the class or the value.
        EXPECT_EQ("InvalidBinaryArithmeticOperandType", KeyOf([&] {
                      ETArithmeticExprFactory::MakeNewBinaryExpr(QR_ARITH_SUBTRACTION, time.Get(), time.Get(),
                                                                 ValueFeed::Of(late), days.Get(),
                                                                 ValueFeed::Of(Support::TDWSingleFieldInterval(1, false)),
                                                                 nullptr);
                  }));
    }

    TEST_F(ETArithmeticTest, IntervalsScaleByNumbersEitherWayRoundAndKeepToTheLeadingPrecision)
    {
        AutoPtr<SqlTypeMetadata> days = Type(SQL_INTERVAL_DAY);
        // The number of digits for the leading field, here the days. It limits the result of the
        // product below and not just the operand.
        days->SetLengthOrIntervalPrecision(2);
        AutoPtr<SqlTypeMetadata> integer = Type(SQL_INTEGER);
        AutoPtr<SqlTypeMetadata> dbl = Type(SQL_DOUBLE);
        AutoPtr<SqlTypeMetadata> binary = Type(SQL_VARBINARY);

        // 2 * INTERVAL '3' DAY: the interval is the first child.
        ValueFeed* interval = nullptr;
        AutoPtr<ETValueExpr> product = ETArithmeticExprFactory::MakeNewBinaryExpr(
            QR_ARITH_MULTIPLICATION, days.Get(), integer.Get(), ValueFeed::Of(2), days.Get(),
            ValueFeed::Of(Support::TDWSingleFieldInterval(3, false), &interval), nullptr);
        EXPECT_EQ(interval, product->GetChild(0));
        EXPECT_EQ(6u, ValueOf<Support::TDWSingleFieldInterval>(*Row(*product, days.Get()))->Value);

        // The result's leading precision of 2 holds 99 days, not 100.
        interval->Set(Support::TDWSingleFieldInterval(50, false));
        // The same node is fetched again after its feed was changed: 2 * 50 is 100, three digits.
        // The node stays usable, as the limit is tested on each result.
        EXPECT_EQ((std::vector<std::string>{"100"}),
                  ParametersOf<QRSqlErrorException>([&] { Row(*product, days.Get()); }));

        // An interval divided by a tiny double divides; by 0.0 it does not.
        AutoPtr<ETValueExpr> quotient = ETArithmeticExprFactory::MakeNewBinaryExpr(
            QR_ARITH_DIVISION, days.Get(), days.Get(), ValueFeed::Of(Support::TDWSingleFieldInterval(6, true)),
            dbl.Get(), ValueFeed::Of(-2.0), nullptr);
        // -6 days divided by -2.0 is 3 days. The value is held without a sign and the sign apart
        // in IsNegative, so both have to be checked.
        Support::TDWSingleFieldInterval half = *ValueOf<Support::TDWSingleFieldInterval>(*Row(*quotient, days.Get()));
        EXPECT_EQ(3u, half.Value);
        EXPECT_FALSE(half.IsNegative);
        AutoPtr<ETValueExpr> byZero = ETArithmeticExprFactory::MakeNewBinaryExpr(
            QR_ARITH_DIVISION, days.Get(), days.Get(), ValueFeed::Of(Support::TDWSingleFieldInterval(6, false)),
            dbl.Get(), ValueFeed::Of(0.0), nullptr);
        // The divisor is a double, and the zero test applies to it just as in plain floating
        // division. It is met when the row is fetched, not when the node is built.
        EXPECT_EQ("DivisionByZero", KeyOf([&] { Row(*byZero, days.Get()); }));

        // The interval's type name comes first in either order; no interval
        // is divided by an interval.
        const std::string dayName = days->GetTypeName().GetAsAnsiString(Support::ENC_UTF8);
        const std::string binaryName = binary->GetTypeName().GetAsAnsiString(Support::ENC_UTF8);
        // The binary value is the left operand, yet its name comes second. The error has no place
        // for the written order, so a message built from it may read the other way round.
        EXPECT_EQ((std::vector<std::string>{dayName, binaryName, "multiplication"}), ParametersOf<QRSqlErrorException>([&] {
                      ETArithmeticExprFactory::MakeNewBinaryExpr(QR_ARITH_MULTIPLICATION, days.Get(), binary.Get(),
                                                                 ValueFeed::Text("x"), days.Get(),
                                                                 ValueFeed::Of(Support::TDWSingleFieldInterval(1, false)),
                                                                 nullptr);
                  }));
        // Both operands carry the result's type through Binary, which makes this an interval
        // divided by an interval.
        EXPECT_EQ((std::vector<std::string>{dayName, dayName, "division"}), ParametersOf<QRSqlErrorException>([&] {
                      Binary(QR_ARITH_DIVISION, days.Get(), ValueFeed::Of(Support::TDWSingleFieldInterval(1, false)),
                             ValueFeed::Of(Support::TDWSingleFieldInterval(1, false)));
                  }));

        // A seconds interval keeps its own fractional precision: 10 s / 3 at
        // precision 6 is 3.333333 s, truncated; times 1.5 it is 15 s.
        AutoPtr<SqlTypeMetadata> seconds = Type(SQL_INTERVAL_SECOND);
        seconds->SetPrecision(6);
        AutoPtr<ETValueExpr> third = ETArithmeticExprFactory::MakeNewBinaryExpr(
            QR_ARITH_DIVISION, seconds.Get(), seconds.Get(), ValueFeed::Of(Support::TDWSecondInterval(10, 0, false)),
            integer.Get(), ValueFeed::Of(3), nullptr);
        Support::TDWSecondInterval part = *ValueOf<Support::TDWSecondInterval>(*Row(*third, seconds.Get()));
        EXPECT_EQ(3u, part.Second);
        // The fraction counts millionths of a second at precision 6, so 333333 is the part after
        // the point of 3.333333.
        EXPECT_EQ(333333u, part.Fraction);
        AutoPtr<ETValueExpr> scaled = ETArithmeticExprFactory::MakeNewBinaryExpr(
            QR_ARITH_MULTIPLICATION, seconds.Get(), seconds.Get(),
            ValueFeed::Of(Support::TDWSecondInterval(10, 0, false)), dbl.Get(), ValueFeed::Of(1.5), nullptr);
        EXPECT_EQ(15u, ValueOf<Support::TDWSecondInterval>(*Row(*scaled, seconds.Get()))->Second);

        // Sums of one kind, and a negated zero keeps its flag.
        AutoPtr<SqlTypeMetadata> dayHour = Type(SQL_INTERVAL_DAY_TO_HOUR);
        AutoPtr<ETValueExpr> sum = Binary(QR_ARITH_ADDITION, dayHour.Get(),
                                          ValueFeed::Of(Support::TDWDayHourInterval(1, 23, false)),
                                          ValueFeed::Of(Support::TDWDayHourInterval(0, 2, false)));
        Support::TDWDayHourInterval total = *ValueOf<Support::TDWDayHourInterval>(*Row(*sum, dayHour.Get()));
        // 1 day 23 hours plus 2 hours is 1 day 25 hours, and the 24 hours are carried into the
        // days: 2 days 1 hour.
        EXPECT_EQ(2u, total.Day);
        EXPECT_EQ(1u, total.Hour);
        AutoPtr<ETValueExpr> negated = ETArithmeticExprFactory::MakeNewUnaryExpr(
            days.Get(), ValueFeed::Of(Support::TDWSingleFieldInterval(0, false)), nullptr);
        // Negation sets the flag without regard to the value, so zero days can be flagged
        // negative.
        EXPECT_TRUE(ValueOf<Support::TDWSingleFieldInterval>(*Row(*negated, days.Get()))->IsNegative);
    }

    TEST_F(ETArithmeticTest, AHundredThousandTermChainRunsOnAOneMebibyteStack)
    {
        // Ten times the parser's depth cap: a chain that took a native frame
        // per level for any of its operations would not fit.
        constexpr int terms = 100000;
        AutoPtr<SqlTypeMetadata> type = Type(SQL_BIGINT);
        // One MiB over about 100,000 levels is some ten bytes per level, so building, opening,
        // asking, fetching, closing and destroying must each get by without recursion.
        RunOnSmallStack([&] {
            // ((1 + 1) - -1 + 1 ...), with one negation inside, all as one tree.
            ValueFeed* first = nullptr;
            SharedPtr<ETValueExpr> chain = ValueFeed::Of(quarn_int64(1), &first);
            // Each pass adds one level on top with a new feed as its right operand, so the first
            // feed ends up as the deepest leaf, 99,999 levels down.
            for (int i = 1; i < terms; ++i)
            {
                SharedPtr<ETValueExpr> term = ValueFeed::Of(quarn_int64(1));
                if (5000 == i)
                {
                    // Detach gives up the AutoPtr's ownership, and the SharedPtr takes it over in
                    // the same expression.
                    term = SharedPtr<ETValueExpr>(
                        ETArithmeticExprFactory::MakeNewUnaryExpr(type.Get(), term, nullptr).Detach());
                }
                // Subtracting the negated 1 adds 1 again, so the total is simply the number of
                // terms, 100,000, and a wrong sign at that place would show.
                const QRArithmeticFnId op = (5000 == i) ? QR_ARITH_SUBTRACTION : QR_ARITH_ADDITION;
                chain = SharedPtr<ETValueExpr>(Binary(op, type.Get(), chain, term).Detach());
            }
            chain->Open();
            EXPECT_TRUE(chain->IsOpen());
            EXPECT_FALSE(chain->IsConstant());
            EXPECT_EQ(terms, *ValueOf<quarn_int64>(*Row(*chain, type.Get())));
            first->Set(quarn_int64(1001));
            // Raising the deepest leaf by 1,000 raises the total by 1,000, so the second fetch
            // computes the whole chain anew and keeps nothing from the first.
            EXPECT_EQ(terms + 1000, *ValueOf<quarn_int64>(*Row(*chain, type.Get())));
            // A NULL at the bottom reaches the top.
            first->m_isNull = true;
            EXPECT_TRUE(Row(*chain, type.Get())->IsNull());
            chain->Reset();
            chain->Close();
            // The deepest feed was opened exactly once, and closed once, through the whole chain.
            // It is read before the chain is released, because the pointer does not outlive it.
            EXPECT_EQ(1, first->m_opens);
            EXPECT_EQ(1, first->m_closes);
            // Released explicitly while still on the small stack: destroying a chain by nested
            // destructor calls would need a frame per level as well.
            chain.Reset();
        });
    }
}
}
