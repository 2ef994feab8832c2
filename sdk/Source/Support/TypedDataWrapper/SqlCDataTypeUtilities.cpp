// C data type utilities: plain switches over the ODBC C type codes.
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"

#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <sql.h>
#include <sqlext.h>

namespace Quarn
{
namespace Support
{
    // Classifies ODBC C type codes, names them for text output and decides whether a C type
    // settles the sign of the SQL type it is bound to. The methods keep no state and answer from
    // the codes alone. Some build on others: the date test uses the time test, and
    // DetermineSignedness asks IsUnsignedType about the C types that do not spell out a sign.
    SqlCDataTypeUtilities::~SqlCDataTypeUtilities() = default;

    bool SqlCDataTypeUtilities::IsCharOrBinaryType(quarn_int16 in_cType)
    {
        return SQL_C_CHAR == in_cType || SQL_C_WCHAR == in_cType || SQL_C_BINARY == in_cType;
    }

    bool SqlCDataTypeUtilities::IsApproximateNumericType(quarn_int16 in_cType)
    {
        return SQL_C_FLOAT == in_cType || SQL_C_DOUBLE == in_cType;
    }

    // Only the numeric structure counts here; integer codes are exact too, but IsIntegerType
    // answers for them.
    bool SqlCDataTypeUtilities::IsExactNumericType(quarn_int16 in_cType)
    {
        return SQL_C_NUMERIC == in_cType;
    }

    // Dates have two codes, the older SQL_C_DATE and the ODBC 3 SQL_C_TYPE_DATE, and both must be
    // accepted. Times and timestamps come in through HasTimeComponent.
    bool SqlCDataTypeUtilities::IsDatetimeType(quarn_int16 in_cType)
    {
        return SQL_C_DATE == in_cType || SQL_C_TYPE_DATE == in_cType || HasTimeComponent(in_cType);
    }

    // SQL_C_BIT is not listed, so it does not count as an integer.
    bool SqlCDataTypeUtilities::IsIntegerType(quarn_int16 in_cType)
    {
        switch (in_cType)
        {
            case SQL_C_TINYINT:
            case SQL_C_STINYINT:
            case SQL_C_UTINYINT:
            case SQL_C_SHORT:
            case SQL_C_SSHORT:
            case SQL_C_USHORT:
            case SQL_C_LONG:
            case SQL_C_SLONG:
            case SQL_C_ULONG:
            case SQL_C_SBIGINT:
            case SQL_C_UBIGINT:
                return true;
            default:
                return false;
        }
    }

    // The range test relies on the ODBC interval codes being consecutive, from 101 for
    // SQL_C_INTERVAL_YEAR to 113 for SQL_C_INTERVAL_MINUTE_TO_SECOND.
    bool SqlCDataTypeUtilities::IsIntervalType(quarn_int16 in_cType)
    {
        return in_cType >= SQL_C_INTERVAL_YEAR && in_cType <= SQL_C_INTERVAL_MINUTE_TO_SECOND;
    }

    // No code counts as custom here, and IsCustomPair likewise refuses every pair.
    bool SqlCDataTypeUtilities::IsCustomType(quarn_int16)
    {
        return false;
    }

    bool SqlCDataTypeUtilities::IsCustomPair(quarn_int16, quarn_int16)
    {
        return false;
    }

    // The result is the same for every code, since the argument is not used.
    quarn_int32 SqlCDataTypeUtilities::GetCustomValue(quarn_int16)
    {
        return 4;
    }

    // Covers the older and the ODBC 3 codes alike. Intervals do not count, not even those that
    // hold hours or seconds.
    bool SqlCDataTypeUtilities::HasTimeComponent(quarn_int16 in_cType)
    {
        return SQL_C_TYPE_TIME == in_cType || SQL_C_TIME == in_cType || SQL_C_TYPE_TIMESTAMP == in_cType ||
               SQL_C_TIMESTAMP == in_cType;
    }

    quarn_wstring SqlCDataTypeUtilities::GetStringForCType(quarn_int16 in_cType)
    {
        switch (in_cType)
        {
// The # operator takes the argument as spelled, before macro expansion, so the text is the
// constant's name while the case label uses its value. Two names with one value cannot both be
// listed, as duplicate case labels do not compile.
#define QUARN_C_TYPE_NAME(code) \
    case code:                  \
        return quarn_wstring(u## #code);
            QUARN_C_TYPE_NAME(SQL_C_UTINYINT)
            QUARN_C_TYPE_NAME(SQL_C_UBIGINT)
            QUARN_C_TYPE_NAME(SQL_C_STINYINT)
            QUARN_C_TYPE_NAME(SQL_C_SBIGINT)
            QUARN_C_TYPE_NAME(SQL_C_ULONG)
            QUARN_C_TYPE_NAME(SQL_C_USHORT)
            QUARN_C_TYPE_NAME(SQL_C_SLONG)
            QUARN_C_TYPE_NAME(SQL_C_SSHORT)
            QUARN_C_TYPE_NAME(SQL_C_WCHAR)
            QUARN_C_TYPE_NAME(SQL_C_BIT)
            QUARN_C_TYPE_NAME(SQL_C_TINYINT)
            QUARN_C_TYPE_NAME(SQL_C_BINARY)
            QUARN_C_TYPE_NAME(SQL_C_CHAR)
            QUARN_C_TYPE_NAME(SQL_C_NUMERIC)
            QUARN_C_TYPE_NAME(SQL_C_LONG)
            QUARN_C_TYPE_NAME(SQL_C_SHORT)
            QUARN_C_TYPE_NAME(SQL_C_FLOAT)
            QUARN_C_TYPE_NAME(SQL_C_DOUBLE)
            QUARN_C_TYPE_NAME(SQL_C_DATE)
            QUARN_C_TYPE_NAME(SQL_C_TIME)
            QUARN_C_TYPE_NAME(SQL_C_TIMESTAMP)
            QUARN_C_TYPE_NAME(SQL_C_TYPE_DATE)
            QUARN_C_TYPE_NAME(SQL_C_TYPE_TIME)
            QUARN_C_TYPE_NAME(SQL_C_TYPE_TIMESTAMP)
            QUARN_C_TYPE_NAME(SQL_C_INTERVAL_YEAR)
            QUARN_C_TYPE_NAME(SQL_C_INTERVAL_MONTH)
            QUARN_C_TYPE_NAME(SQL_C_INTERVAL_DAY)
            QUARN_C_TYPE_NAME(SQL_C_INTERVAL_HOUR)
            QUARN_C_TYPE_NAME(SQL_C_INTERVAL_MINUTE)
            QUARN_C_TYPE_NAME(SQL_C_INTERVAL_SECOND)
            QUARN_C_TYPE_NAME(SQL_C_INTERVAL_YEAR_TO_MONTH)
            QUARN_C_TYPE_NAME(SQL_C_INTERVAL_DAY_TO_HOUR)
            QUARN_C_TYPE_NAME(SQL_C_INTERVAL_DAY_TO_MINUTE)
            QUARN_C_TYPE_NAME(SQL_C_INTERVAL_DAY_TO_SECOND)
            QUARN_C_TYPE_NAME(SQL_C_INTERVAL_HOUR_TO_MINUTE)
            QUARN_C_TYPE_NAME(SQL_C_INTERVAL_HOUR_TO_SECOND)
            QUARN_C_TYPE_NAME(SQL_C_INTERVAL_MINUTE_TO_SECOND)
#undef QUARN_C_TYPE_NAME
            default:
                // A code without an entry is returned as its number, so SQL_C_DEFAULT gives 99
                // rather than a name.
                return NumberConverter::ConvertInt16ToWString(in_cType);
        }
    }

    // Works by exclusion: a code not listed answers true, and so does an unknown one. Float,
    // double, bit, numeric, time, timestamp and interval types therefore give true, while both
    // date codes give false. A newly supported type has to be added to the list if it should give
    // false.
    bool SqlCDataTypeUtilities::IsNonNativeLayoutType(quarn_int16 in_cType)
    {
        switch (in_cType)
        {
            case SQL_C_UTINYINT:
            case SQL_C_UBIGINT:
            case SQL_C_STINYINT:
            case SQL_C_SBIGINT:
            case SQL_C_ULONG:
            case SQL_C_USHORT:
            case SQL_C_SLONG:
            case SQL_C_SSHORT:
            case SQL_C_WCHAR:
            case SQL_C_TINYINT:
            case SQL_C_BINARY:
            case SQL_C_CHAR:
            case SQL_C_LONG:
            case SQL_C_SHORT:
            case SQL_C_DATE:
            case SQL_C_TYPE_DATE:
            case SQL_C_DEFAULT:
                return false;
            default:
                return true;
        }
    }

    // SQL_C_TINYINT, SQL_C_SHORT and SQL_C_LONG carry no sign in their names and give false, which
    // makes DetermineSignedness treat them as signed.
    bool SqlCDataTypeUtilities::IsUnsignedType(quarn_int16 in_cType)
    {
        return SQL_C_UTINYINT == in_cType || SQL_C_UBIGINT == in_cType || SQL_C_ULONG == in_cType ||
               SQL_C_USHORT == in_cType;
    }

    // Returns true when the C type settles the sign, and only then should the caller use
    // out_isUnsigned. SQL_C_SLONG with SQL_INTEGER gives true and signed; with SQL_SMALLINT it
    // gives false and leaves the output alone.
    bool SqlCDataTypeUtilities::DetermineSignedness(quarn_int16 in_cType, quarn_int16 in_sqlType, bool& out_isUnsigned)
    {
        // Only the signed C types say nothing about narrower SQL types: a
        // signed 32-bit buffer bound to SMALLINT leaves SMALLINT's own sign.
        bool decides = false;
        bool isUnsigned = false;
        switch (in_cType)
        {
            // An unsigned C type decides for every SQL type, whatever its width.
            case SQL_C_UTINYINT:
            case SQL_C_UBIGINT:
            case SQL_C_ULONG:
            case SQL_C_USHORT:
                decides = true;
                isUnsigned = true;
                break;
            case SQL_C_STINYINT:
                decides = true;
                break;
            case SQL_C_SBIGINT:
                decides = (SQL_BIGINT == in_sqlType);
                break;
            case SQL_C_SLONG:
                decides = (SQL_INTEGER == in_sqlType || SQL_BIGINT == in_sqlType);
                break;
            case SQL_C_SSHORT:
                // Anything but SQL_TINYINT passes this test, including SQL types that are not
                // integers.
                decides = (SQL_TINYINT != in_sqlType);
                break;
            case SQL_C_TINYINT:
                decides = true;
                isUnsigned = IsUnsignedType(in_cType);
                break;
            // Unlike the cases above, this one and SQL_C_SHORT write the output even when they
            // return false. SQL_C_LONG with SQL_SMALLINT returns false but has already set
            // out_isUnsigned to false.
            case SQL_C_LONG:
                isUnsigned = IsUnsignedType(in_cType);
                out_isUnsigned = isUnsigned;
                return isUnsigned || SQL_INTEGER == in_sqlType || SQL_BIGINT == in_sqlType;
            case SQL_C_SHORT:
                isUnsigned = IsUnsignedType(in_cType);
                out_isUnsigned = isUnsigned;
                return isUnsigned || SQL_TINYINT != in_sqlType;
            // Character, binary, floating-point and other remaining types say nothing about sign,
            // so the output stays untouched.
            default:
                return false;
        }
        // Writing only on a decision lets the caller keep a default in out_isUnsigned beforehand.
        if (decides)
        {
            out_isUnsigned = isUnsigned;
        }
        return decides;
    }

    // Only the two type codes are taken from the metadata, so precision, length and the like have
    // no influence on the answer.
    bool SqlCDataTypeUtilities::DetermineSignedness(
        const SqlCTypeMetadata& in_cMetadata, const SqlTypeMetadata& in_sqlMetadata, bool& out_isUnsigned)
    {
        return DetermineSignedness(in_cMetadata.GetCType(), in_sqlMetadata.GetSqlType(), out_isUnsigned);
    }
}
}
