// Result types of operators over two SQL types: the corners of the rules, the
// unsigned widening, the older date and time codes and the failures.
#include "AETreeTestSupport.h"

#include <sqlext.h>

#include <limits>

#include "SQLEngine/AETree/AESqlTypesLookupTable.h"
#include "SQLEngine/Core/QRUtils.h"

namespace QuarnAETreeTest
{
namespace
{
    // Marks the rows whose lookup must fail. It has to be a number that no successful lookup
    // returns, or a failure could pass for a result.
    constexpr quarn_int16 INCOMPATIBLE = -999;

    class AESqlTypesLookupTableTest : public ::testing::Test
    {
    protected:
        TypeFactoryGuard m_factory;
    };

    // Turns the failure for incompatible operands into a plain value, so that one table can hold
    // both results and refusals. Other exception classes are not caught and fail the test.
    quarn_int16 Lookup(AELUTCode in_code, quarn_int16 in_left, bool in_leftUnsigned, quarn_int16 in_right,
                       bool in_rightUnsigned)
    {
        try
        {
            return AESqlTypesLookupTable::GetEntry(in_code, in_left, in_leftUnsigned, in_right, in_rightUnsigned);
        }
        catch (const QRSqlErrorException& e)
        {
            // An unknown type code raises the same exception class under another key. Checking the
            // key keeps such an error from being counted as an incompatible pair.
            EXPECT_EQ("IncompatibleBinaryOperandTypes", Narrow(e.GetLocalizableDiagnostic().GetMessageKey()));
            return INCOMPATIBLE;
        }
    }

    TEST_F(AESqlTypesLookupTableTest, Corners)
    {
        // One lookup and its outcome. The rows fill the members by position, so a change in their
        // order would silently swap the two types or the two flags.
        struct Case
        {
            // The same two types can give different results under different codes: INTEGER with
            // INTEGER is BIGINT for plus and DOUBLE for divide.
            AELUTCode m_code;
            // Left and right are not interchangeable. DECIMAL plus VARCHAR is DECIMAL, but VARCHAR
            // plus DECIMAL is refused. A union of INTEGER and BIT is INTEGER, while BIT and
            // INTEGER is refused. Rows that mirror each other are therefore separate cases and not
            // duplicates.
            quarn_int16 m_left;
            // The flags matter when the signs differ. A signed TINYINT beside an unsigned one is
            // compared as SMALLINT, but two unsigned INTEGERs are compared as INTEGER.
            bool m_leftUnsigned;
            quarn_int16 m_right;
            bool m_rightUnsigned;
            // Either the resulting SQL type or INCOMPATIBLE. Where the older date and time codes
            // go in, the current ones are expected back, as with SQL_DATE plus INTEGER giving
            // SQL_TYPE_DATE.
            quarn_int16 m_expected;
        };
        // To trace the first row, the unsigned INTEGER stands beside a signed one and is widened
        // to BIGINT; INTEGER against BIGINT is then compared as BIGINT. The seconds rows depend on
        // order too: SECOND with MINUTE gives HOUR TO SECOND, but MINUTE with SECOND gives MINUTE
        // TO SECOND. Someone who changes a rule should look for its mirrored row and for the same
        // pair under the other codes, since each combination is looked up on its own.
        const Case cases[] = {
            // Unsigned operands are widened only next to a signed one.
            {AE_LTC_BOOLEAN_OP, SQL_INTEGER, false, SQL_INTEGER, true, SQL_BIGINT},
            {AE_LTC_BOOLEAN_OP, SQL_INTEGER, true, SQL_INTEGER, true, SQL_INTEGER},
            // but not in arithmetic over two integers: + - * are a BIGINT and / a
            // DOUBLE whatever the signs (COUNT(DISTINCT x) / -3 as COUNT(*) / -3)
            {AE_LTC_BINARY_PLUS, SQL_BIGINT, false, SQL_BIGINT, true, SQL_BIGINT},
            {AE_LTC_BINARY_MINUS, SQL_TINYINT, true, SQL_TINYINT, true, SQL_BIGINT},
            {AE_LTC_DIVIDE, SQL_BIGINT, true, SQL_SMALLINT, false, SQL_DOUBLE},
            {AE_LTC_DIVIDE, SQL_INTEGER, false, SQL_INTEGER, false, SQL_DOUBLE},
            {AE_LTC_MULTIPLY, SQL_BIT, false, SQL_BIGINT, true, SQL_BIGINT},
            {AE_LTC_MULTIPLY, SQL_BIT, false, SQL_BIT, false, SQL_BIGINT},
            {AE_LTC_BINARY_MINUS, SQL_BIGINT, true, SQL_DECIMAL, false, SQL_DECIMAL},
            {AE_LTC_BINARY_PLUS, SQL_INTEGER, false, SQL_DOUBLE, false, SQL_DOUBLE},
            // An unsigned BIGINT (a COUNT) beside a signed one is a signed BIGINT.
            {AE_LTC_UNION, SQL_BIGINT, false, SQL_BIGINT, true, SQL_BIGINT},
            {AE_LTC_BOOLEAN_OP, SQL_BIGINT, true, SQL_INTEGER, false, SQL_BIGINT},
            {AE_LTC_BOOLEAN_OP, SQL_TINYINT, true, SQL_TINYINT, false, SQL_SMALLINT},
            // Older date and time codes look up as the current ones.
            {AE_LTC_BINARY_MINUS, SQL_TIMESTAMP, false, SQL_TIMESTAMP, false, SQL_DOUBLE},
            {AE_LTC_BINARY_PLUS, SQL_DATE, false, SQL_INTEGER, false, SQL_TYPE_DATE},
            {AE_LTC_UNION, SQL_TIME, false, SQL_TIME, false, SQL_TYPE_TIME},
            {AE_LTC_BOOLEAN_OP, SQL_DATE, false, SQL_TIME, false, SQL_TYPE_DATE},
            // Arithmetic: the order of the operands matters.
            {AE_LTC_BINARY_PLUS, SQL_INTEGER, false, SQL_INTEGER, false, SQL_BIGINT},
            {AE_LTC_BINARY_PLUS, SQL_NUMERIC, false, SQL_INTEGER, false, SQL_DECIMAL},
            {AE_LTC_BINARY_PLUS, SQL_INTEGER, false, SQL_NUMERIC, false, SQL_NUMERIC},
            {AE_LTC_MULTIPLY, SQL_FLOAT, false, SQL_DECIMAL, false, SQL_FLOAT},
            {AE_LTC_DIVIDE, SQL_FLOAT, false, SQL_INTEGER, false, SQL_DOUBLE},
            {AE_LTC_BINARY_PLUS, SQL_REAL, false, SQL_NUMERIC, false, SQL_DOUBLE},
            {AE_LTC_BINARY_PLUS, SQL_CHAR, false, SQL_VARCHAR, false, SQL_CHAR},
            {AE_LTC_BINARY_PLUS, SQL_VARCHAR, false, SQL_CHAR, false, SQL_VARCHAR},
            {AE_LTC_BINARY_PLUS, SQL_VARCHAR, false, SQL_WCHAR, false, SQL_WVARCHAR},
            {AE_LTC_BINARY_PLUS, SQL_CHAR, false, SQL_WLONGVARCHAR, false, SQL_WLONGVARCHAR},
            {AE_LTC_BINARY_PLUS, SQL_DECIMAL, false, SQL_VARCHAR, false, SQL_DECIMAL},
            {AE_LTC_BINARY_PLUS, SQL_VARCHAR, false, SQL_DECIMAL, false, INCOMPATIBLE},
            // Dates, times and intervals.
            {AE_LTC_BINARY_MINUS, SQL_TYPE_DATE, false, SQL_TYPE_TIMESTAMP, false, SQL_DOUBLE},
            {AE_LTC_BINARY_MINUS, SQL_VARCHAR, false, SQL_TYPE_TIMESTAMP, false, SQL_INTEGER},
            {AE_LTC_BINARY_MINUS, SQL_TYPE_TIMESTAMP, false, SQL_CHAR, false, SQL_DOUBLE},
            {AE_LTC_BINARY_MINUS, SQL_INTERVAL_DAY, false, SQL_TYPE_TIMESTAMP, false, INCOMPATIBLE},
            {AE_LTC_BINARY_PLUS, SQL_TYPE_DATE, false, SQL_INTERVAL_HOUR, false, INCOMPATIBLE},
            {AE_LTC_BINARY_PLUS, SQL_TYPE_DATE, false, SQL_INTERVAL_DAY_TO_HOUR, false, INCOMPATIBLE},
            {AE_LTC_BINARY_PLUS, SQL_TYPE_TIME, false, SQL_INTERVAL_MINUTE, false, SQL_TYPE_TIME},
            {AE_LTC_BINARY_PLUS, SQL_INTERVAL_DAY, false, SQL_TYPE_TIMESTAMP, false, SQL_TYPE_TIMESTAMP},
            {AE_LTC_BINARY_PLUS, SQL_INTERVAL_DAY, false, SQL_TYPE_DATE, false, INCOMPATIBLE},
            {AE_LTC_BINARY_PLUS, SQL_INTERVAL_HOUR, false, SQL_INTERVAL_DAY_TO_MINUTE, false, SQL_INTERVAL_DAY_TO_MINUTE},
            {AE_LTC_BINARY_PLUS, SQL_INTERVAL_YEAR, false, SQL_INTERVAL_MONTH, false, SQL_INTERVAL_YEAR_TO_MONTH},
            {AE_LTC_BINARY_PLUS, SQL_INTERVAL_YEAR, false, SQL_INTERVAL_DAY, false, INCOMPATIBLE},
            {AE_LTC_MULTIPLY, SQL_INTEGER, false, SQL_INTERVAL_DAY, false, SQL_INTERVAL_DAY},
            {AE_LTC_DIVIDE, SQL_INTERVAL_DAY, false, SQL_INTEGER, false, SQL_INTERVAL_DAY},
            {AE_LTC_DIVIDE, SQL_INTEGER, false, SQL_INTERVAL_DAY, false, INCOMPATIBLE},
            {AE_LTC_DIVIDE, SQL_DOUBLE, false, SQL_BIT, false, INCOMPATIBLE},
            {AE_LTC_DIVIDE, SQL_BIT, false, SQL_DOUBLE, false, SQL_DOUBLE},
            // The seconds exception holds in every matrix that spans intervals.
            {AE_LTC_BOOLEAN_OP, SQL_INTERVAL_SECOND, false, SQL_INTERVAL_MINUTE, false, SQL_INTERVAL_HOUR_TO_SECOND},
            {AE_LTC_BINARY_MINUS, SQL_INTERVAL_SECOND, false, SQL_INTERVAL_MINUTE_TO_SECOND, false, SQL_INTERVAL_HOUR_TO_SECOND},
            {AE_LTC_BOOLEAN_OP, SQL_INTERVAL_MINUTE, false, SQL_INTERVAL_SECOND, false, SQL_INTERVAL_MINUTE_TO_SECOND},
            {AE_LTC_UNION, SQL_INTERVAL_MINUTE_TO_SECOND, false, SQL_INTERVAL_SECOND, false, SQL_INTERVAL_MINUTE_TO_SECOND},
            // Comparisons: the earlier of the precedence list, with exceptions.
            {AE_LTC_BOOLEAN_OP, SQL_INTEGER, false, SQL_VARCHAR, false, SQL_INTEGER},
            {AE_LTC_BOOLEAN_OP, SQL_INTEGER, false, SQL_LONGVARCHAR, false, SQL_LONGVARCHAR},
            // a REAL is compared with a DOUBLE or FLOAT in the wider type
            {AE_LTC_BOOLEAN_OP, SQL_REAL, false, SQL_DOUBLE, false, SQL_DOUBLE},
            {AE_LTC_BOOLEAN_OP, SQL_DOUBLE, false, SQL_REAL, false, SQL_DOUBLE},
            {AE_LTC_BOOLEAN_OP, SQL_FLOAT, false, SQL_REAL, false, SQL_FLOAT},
            {AE_LTC_BOOLEAN_OP, SQL_REAL, false, SQL_DECIMAL, false, SQL_REAL},
            {AE_LTC_BOOLEAN_OP, SQL_TYPE_TIMESTAMP, false, SQL_INTEGER, false, INCOMPATIBLE},
            {AE_LTC_BOOLEAN_OP, SQL_TYPE_TIMESTAMP, false, SQL_DOUBLE, false, SQL_TYPE_TIMESTAMP},
            {AE_LTC_BOOLEAN_OP, SQL_INTEGER, false, SQL_TYPE_TIMESTAMP, false, SQL_TYPE_TIMESTAMP},
            {AE_LTC_BOOLEAN_OP, SQL_FLOAT, false, SQL_TYPE_TIMESTAMP, false, INCOMPATIBLE},
            {AE_LTC_BOOLEAN_OP, SQL_VARCHAR, false, SQL_INTERVAL_DAY, false, SQL_INTERVAL_DAY},
            {AE_LTC_BOOLEAN_OP, SQL_INTERVAL_DAY, false, SQL_VARCHAR, false, INCOMPATIBLE},
            {AE_LTC_BOOLEAN_OP, SQL_WCHAR, false, SQL_GUID, false, SQL_GUID},
            {AE_LTC_BOOLEAN_OP, SQL_GUID, false, SQL_GUID, false, SQL_GUID},
            {AE_LTC_BOOLEAN_OP, SQL_GUID, false, SQL_INTEGER, false, INCOMPATIBLE},
            {AE_LTC_BOOLEAN_OP, SQL_BINARY, false, SQL_BINARY, false, INCOMPATIBLE},
            // Set operations.
            {AE_LTC_UNION, SQL_CHAR, false, SQL_CHAR, false, SQL_VARCHAR},
            {AE_LTC_INTERSECT, SQL_WCHAR, false, SQL_CHAR, false, SQL_WVARCHAR},
            {AE_LTC_UNION, SQL_BINARY, false, SQL_BINARY, false, SQL_BINARY},
            {AE_LTC_EXCEPT, SQL_BINARY, false, SQL_VARBINARY, false, SQL_VARBINARY},
            {AE_LTC_UNION, SQL_VARBINARY, false, SQL_LONGVARBINARY, false, SQL_LONGVARBINARY},
            {AE_LTC_UNION, SQL_BIT, false, SQL_INTEGER, false, INCOMPATIBLE},
            {AE_LTC_UNION, SQL_INTEGER, false, SQL_BIT, false, SQL_INTEGER},
            {AE_LTC_UNION, SQL_SMALLINT, false, SQL_BIGINT, false, SQL_BIGINT},
            {AE_LTC_UNION, SQL_REAL, false, SQL_REAL, false, SQL_REAL},
            {AE_LTC_UNION, SQL_DECIMAL, false, SQL_FLOAT, false, SQL_FLOAT},
            {AE_LTC_UNION, SQL_REAL, false, SQL_INTEGER, false, SQL_DOUBLE},
            {AE_LTC_UNION, SQL_NUMERIC, false, SQL_DECIMAL, false, SQL_DECIMAL},
            {AE_LTC_UNION, SQL_INTEGER, false, SQL_NUMERIC, false, SQL_NUMERIC},
            {AE_LTC_UNION, SQL_TYPE_DATE, false, SQL_TYPE_TIMESTAMP, false, SQL_TYPE_TIMESTAMP},
            {AE_LTC_UNION, SQL_TYPE_DATE, false, SQL_TYPE_TIME, false, INCOMPATIBLE},
            {AE_LTC_UNION, SQL_GUID, false, SQL_VARCHAR, false, INCOMPATIBLE},
            {AE_LTC_UNION, SQL_VARCHAR, false, SQL_INTEGER, false, INCOMPATIBLE},
        };
        // The loop goes on after a mismatch, so a single run reports every row that a changed rule
        // has broken.
        for (const Case& c : cases)
        {
            // The message names the row by its numeric codes, with u after an unsigned type.
            // SQL_INTEGER is 4, so the first row would read "4 with 4u".
            EXPECT_EQ(c.m_expected, Lookup(c.m_code, c.m_left, c.m_leftUnsigned, c.m_right, c.m_rightUnsigned))
                << "code " << c.m_code << ", " << c.m_left << (c.m_leftUnsigned ? "u" : "") << " with " << c.m_right
                << (c.m_rightUnsigned ? "u" : "");
        }
    }

    TEST_F(AESqlTypesLookupTableTest, Failures)
    {
        // Two VARBINARY operands cannot be compared, which gives a simple way to reach the
        // message. Its three parameters are the left type, the right type and the text of the
        // operation, in that order.
        std::vector<quarn_wstring> parameters = ParametersOf<QRSqlErrorException>(
            [] { AESqlTypesLookupTable::GetEntry(AE_LTC_BOOLEAN_OP, SQL_VARBINARY, false, SQL_VARBINARY, false); });
        ASSERT_EQ(3u, parameters.size());
        EXPECT_EQ("SQL_VARBINARY", Narrow(parameters[0]));
        EXPECT_EQ("SQL_VARBINARY", Narrow(parameters[1]));
        EXPECT_EQ("boolean operation", Narrow(parameters[2]));

        // The names are those of the widened types.
        parameters = ParametersOf<QRSqlErrorException>(
            [] { AESqlTypesLookupTable::GetEntry(AE_LTC_UNION, SQL_BIT, false, SQL_INTEGER, true); });
        // BIT is signed here and INTEGER unsigned, so INTEGER is widened to BIGINT before the pair
        // is refused. The message therefore names a type that the caller did not pass.
        ASSERT_EQ(3u, parameters.size());
        EXPECT_EQ("SQL_BIGINT", Narrow(parameters[1]));
        EXPECT_EQ("union", Narrow(parameters[2]));

        // Zero is refused while the type is being mapped, before any pair is looked up. That is
        // why the key differs from the one for incompatible operands.
        EXPECT_EQ("InvalidSqlDataType", Narrow(SqlErrorKeyOf(
                                            [] { AESqlTypesLookupTable::GetEntry(AE_LTC_UNION, 0, false, SQL_INTEGER, false); })));
        // Types are mapped before the code is checked.
        EXPECT_EQ("InvalidSqlDataType", Narrow(SqlErrorKeyOf([] {
                      // Both the code and the right type are invalid here, so the error that
                      // appears shows which check runs first. Swapping the two checks would turn
                      // this SQL error into an argument error.
                      AESqlTypesLookupTable::GetEntry(static_cast<AELUTCode>(8), SQL_INTEGER, false, 0, false);
                  })));
        // Any value of the code's underlying type reaches the check (a cast
        // of a value outside the list is defined, and refused).
        for (quarn_int32 code : {8, -1, std::numeric_limits<quarn_int32>::min(), std::numeric_limits<quarn_int32>::max()})
        {
            // The operand types are valid, so only the code can be the cause. The negative values
            // matter because a check against the upper end alone would let them through as table
            // indexes.
            EXPECT_THROW(AESqlTypesLookupTable::GetEntry(static_cast<AELUTCode>(code), SQL_INTEGER, false, SQL_INTEGER, false),
                         QRInvalidArgumentException);
            // The text and the operator lookups can be called without GetEntry, so each has to
            // refuse bad codes itself.
            EXPECT_THROW(AESqlTypesLookupTable::GetStringForLUTCode(static_cast<AELUTCode>(code)), QRInvalidArgumentException);
            EXPECT_THROW(AESqlTypesLookupTable::LUTCodeToOperatorID(static_cast<AELUTCode>(code)), QRInvalidArgumentException);
        }
        // This code is valid for GetEntry but covers comparisons as a group, so there is no single
        // operator to return for it.
        EXPECT_THROW(AESqlTypesLookupTable::LUTCodeToOperatorID(AE_LTC_BOOLEAN_OP), QRInvalidArgumentException);
    }

    TEST_F(AESqlTypesLookupTableTest, CodesTextsAndOperators)
    {
        // The code for comparisons is left out because it has no operator; its refusal is tested
        // with the failures.
        const std::pair<AELUTCode, quarn_int32> operators[] = {
            {AE_LTC_BINARY_PLUS, QR_ARITH_ADDITION}, {AE_LTC_BINARY_MINUS, QR_ARITH_SUBTRACTION},
            {AE_LTC_DIVIDE, QR_ARITH_DIVISION},      {AE_LTC_MULTIPLY, QR_ARITH_MULTIPLICATION},
            {AE_LTC_UNION, QR_OP_UNION},             {AE_LTC_EXCEPT, QR_OP_EXCEPT},
            {AE_LTC_INTERSECT, QR_OP_INTERSECT}};
        for (const auto& [code, id] : operators)
        {
            // The code is added to the message because the ids alone would not show which pair
            // failed.
            EXPECT_EQ(id, AESqlTypesLookupTable::LUTCodeToOperatorID(code)) << code;
        }
        // These are the texts that end up as the third parameter of the message for incompatible
        // operands, so a change here also changes what that error says.
        EXPECT_EQ("divide", Narrow(AESqlTypesLookupTable::GetStringForLUTCode(AE_LTC_DIVIDE)));
        EXPECT_EQ("intersect", Narrow(AESqlTypesLookupTable::GetStringForLUTCode(AE_LTC_INTERSECT)));
        // An index is a position in the lookup tables and not the SQL code: SQL_TIMESTAMP is 11 in
        // ODBC but maps to 12. Inserting or moving a type shifts these positions, and the tables
        // have to be changed along with them.
        EXPECT_EQ(35u, AESqlTypesLookupTable::GetIndexForType(SQL_GUID));
        EXPECT_EQ(12u, AESqlTypesLookupTable::GetIndexForType(SQL_TIMESTAMP));
        // BIGINT is already the widest integer type and DOUBLE is not an integer, so both come
        // back unchanged.
        EXPECT_EQ(SQL_BIGINT, AESqlTypesLookupTable::PromoteUnsignedType(SQL_BIGINT));
        EXPECT_EQ(SQL_DOUBLE, AESqlTypesLookupTable::PromoteUnsignedType(SQL_DOUBLE));

        // The metadata form reads the type and the unsigned flag.
        auto* factory = Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance();
        // The factory hands out new objects, which these pointers own until the test ends.
        Support::AutoPtr<Support::SqlTypeMetadata> left(factory->CreateNewSqlTypeMetadata(SQL_INTEGER));
        // The second argument makes the type unsigned. The types are otherwise the same, so the
        // flag alone must bring about the widening.
        Support::AutoPtr<Support::SqlTypeMetadata> right(factory->CreateNewSqlTypeMetadata(SQL_INTEGER, true));
        // This is the first row of the table in Corners, asked through metadata objects. INTEGER
        // would mean that the unsigned flag had been lost on the way.
        EXPECT_EQ(SQL_BIGINT, AESqlTypesLookupTable::GetEntry(AE_LTC_BOOLEAN_OP, left.Get(), right.Get()));
    }
}
}
