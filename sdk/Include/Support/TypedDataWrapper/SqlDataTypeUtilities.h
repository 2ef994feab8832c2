// SqlDataTypeUtilities: the process-wide classifier of ODBC SQL type codes.
//
// It sorts codes into groups (character, binary, numeric, date-time,
// interval, GUID) and answers the per-code facts that descriptors and
// catalogs report: names, default column sizes, verbose type, date-time or
// interval subcode and OLE DB type. Callers go through the virtual slots, so
// a derived object can answer the custom-type slots differently.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

#include <map>

namespace Quarn
{
namespace Support
{
    class SqlDataTypeUtilities
    {
    public:
        SqlDataTypeUtilities();
        virtual ~SqlDataTypeUtilities();

        SqlDataTypeUtilities(const SqlDataTypeUtilities&) = delete;
        SqlDataTypeUtilities& operator=(const SqlDataTypeUtilities&) = delete;

        virtual bool IsAnyCharacterType(quarn_int16 in_sqlType);
        virtual bool IsApproximateNumericType(quarn_int16 in_sqlType);
        virtual bool IsBinaryType(quarn_int16 in_sqlType);
        virtual bool IsCharacterType(quarn_int16 in_sqlType);
        virtual bool IsCharacterOrBinaryType(quarn_int16 in_sqlType);
        virtual bool IsDatetimeType(quarn_int16 in_sqlType);
        virtual bool IsExactNumericType(quarn_int16 in_sqlType);
        virtual bool IsIntegerType(quarn_int16 in_sqlType);
        virtual bool IsIntervalType(quarn_int16 in_sqlType);
        virtual bool IsLOBType(quarn_int16 in_sqlType);
        virtual bool IsNumericType(quarn_int16 in_sqlType);
        virtual bool IsCustomType(quarn_int16 in_sqlType);
        virtual bool IsKnownType(quarn_int16 in_sqlType);
        virtual bool IsTimeOrTimestampType(quarn_int16 in_sqlType);
        virtual bool IsGuidType(quarn_int16 in_sqlType);
        virtual bool IsWideCharacterType(quarn_int16 in_sqlType);
        virtual bool IsCustomPair(quarn_int16 in_sqlType1, quarn_int16 in_sqlType2);
        virtual quarn_int32 GetCustomValue(quarn_int16 in_sqlType);

        /// The column size of the code's default precisions; 0 where the type
        /// has none of its own.
        virtual quarn_uint32 GetColumnSizeForSqlType(quarn_int16 in_sqlType, bool in_isUnsigned);

        /// "SQL_CHAR" ... for the 39 ODBC SQL codes, "UNKNOWN" for any other.
        virtual quarn_wstring GetStringForSqlType(quarn_int16 in_sqlType);

        /// The enumerator text of an SQL id; "TDW_SQL_NOTYPE" outside them.
        virtual quarn_wstring GetStringForTDWType(quarn_int32 in_tdwType);

        /// 9 for the date-time codes, 10 for the intervals, the code otherwise.
        quarn_int16 GetVerboseTypeForSqlType(quarn_int16 in_sqlType);

        /// The ODBC date-time or interval subcode; 0 for other codes.
        quarn_int16 GetDatetimeIntervalCode(quarn_int16 in_sqlType);

        /// The OLE DB type indicator of a code; 0 when it has none. The signed
        /// flag picks between the signed and unsigned integer indicators.
        quarn_uint16 GetOleDbType(quarn_int16 in_sqlType, bool in_isSigned);

        /// The same as GetOleDbType.
        quarn_uint16 GetOLEDBTypeForSqlType(quarn_int16 in_sqlType, bool in_isSigned);

        /// The code of an ODBC SQL type name ("SQL_BIGINT" ...): false, and
        /// out_sqlType untouched, for a name that is not one of them.
        bool GetSqlTypeForString(const quarn_wstring& in_name, quarn_int16& out_sqlType) const;

        /// The constant name of a code (as GetStringForSqlType), never null.
        static const char16_t* GetSqlTypeName(quarn_int16 in_sqlType);

    private:
        std::map<quarn_wstring, quarn_int16> m_typeNameMap;
    };
}
}
