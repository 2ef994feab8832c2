// Questions about ODBC C data type codes (the SQL_C_ codes of application
// buffers): family, signedness, name.  Every answer is virtual so that a
// driver can override it; one process-wide instance lives in the singleton
// holder of this class.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace Support
{
    class SqlCTypeMetadata;
    class SqlTypeMetadata;

    class SqlCDataTypeUtilities
    {
    public:
        SqlCDataTypeUtilities() = default;
        virtual ~SqlCDataTypeUtilities();

        SqlCDataTypeUtilities(const SqlCDataTypeUtilities&) = delete;
        SqlCDataTypeUtilities& operator=(const SqlCDataTypeUtilities&) = delete;

        virtual bool IsCharOrBinaryType(quarn_int16 in_cType);
        virtual bool IsApproximateNumericType(quarn_int16 in_cType);
        virtual bool IsExactNumericType(quarn_int16 in_cType);
        /// DATE, TYPE_DATE and every code with a time component.
        virtual bool IsDatetimeType(quarn_int16 in_cType);
        virtual bool IsIntegerType(quarn_int16 in_cType);
        virtual bool IsIntervalType(quarn_int16 in_cType);
        /// No C type is custom in this system.
        virtual bool IsCustomType(quarn_int16 in_cType);
        virtual bool IsCustomPair(quarn_int16 in_cType1, quarn_int16 in_cType2);
        /// 4 for every code.
        virtual quarn_int32 GetCustomValue(quarn_int16 in_cType);
        virtual bool HasTimeComponent(quarn_int16 in_cType);
        /// "SQL_C_..." for named codes, the decimal text otherwise.
        virtual quarn_wstring GetStringForCType(quarn_int16 in_cType);
        /// False for the character, binary, integer, DATE, TYPE_DATE and
        /// DEFAULT codes; true for every other code.
        virtual bool IsNonNativeLayoutType(quarn_int16 in_cType);
        virtual bool IsUnsignedType(quarn_int16 in_cType);
        /// Whether the C type decides the signedness of the SQL type it is
        /// bound to and, when it does, whether that is unsigned (written only
        /// then).  The arguments are the ODBC codes of the C-type and SQL-type
        /// descriptions.
        virtual bool DetermineSignedness(quarn_int16 in_cType, quarn_int16 in_sqlType, bool& out_isUnsigned);

        /// The same for a bound buffer's C-type description and its SQL type description.
        bool DetermineSignedness(
            const SqlCTypeMetadata& in_cMetadata, const SqlTypeMetadata& in_sqlMetadata, bool& out_isUnsigned);
    };
}
}
