// DSIExtParameterMetadata: the description of one parameter that a data
// engine's procedure declares, as the call builder and the procedure-column
// catalog read it.
#pragma once

#include "Support/PlatformAbstraction/ICU/EncodingType.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace SQLEngine
{
    using Support::quarn_wstring;

    /// The ODBC parameter kinds a declaration can have.
    enum DSIExtParameterType : quarn_int32
    {
        DSI_PARAM_INPUT = 1,
        DSI_PARAM_INPUT_OUTPUT = 2,
        DSI_PARAM_OUTPUT = 4,
        DSI_PARAM_RETURN_VALUE = 5
    };

    class DSIExtParameterMetadata
    {
    public:
        virtual ~DSIExtParameterMetadata() = default;

        virtual quarn_uint32 GetColumnSize() const = 0;
        virtual const quarn_wstring& GetName() const = 0;
        virtual quarn_int32 GetParameterType() const = 0;
        virtual quarn_int16 GetPrecision() const = 0;
        virtual quarn_int16 GetScale() const = 0;
        virtual Support::EncodingType GetEncoding() const = 0;
        virtual quarn_int16 GetSqlType() const = 0;
        virtual bool IsUnsigned() const = 0;

        /// The position among the declarations; a return value is 0.
        virtual quarn_uint16 GetParameterNumber() const = 0;
        virtual bool IsUnnamed() const = 0;
        virtual bool HasDefaultValue() const = 0;

        // What the procedure-column catalog reports beyond the call's needs; a
        // data engine that does not care keeps the defaults.

        /// NUM_PREC_RADIX: by default 10 for the exact and approximate
        /// numeric types, 0 (none) for every other type.
        virtual quarn_int32 GetRadix() const;

        /// DSI_PARAMETER_NO_NULLS, DSI_PARAMETER_NULLABLE, or any other value for "not known",
        /// which is the default.
        virtual quarn_int32 GetNullability() const { return DSI_PARAMETER_NULLABLE_UNKNOWN; }

        /// DECIMAL_DIGITS of a date-time parameter (its fractional-second
        /// digits); by default the precision.
        virtual quarn_int16 GetDatetimeDecimalDigits() const { return GetPrecision(); }

        /// The length in code units of GetEncoding from which the octet
        /// lengths are computed; by default the column size.
        virtual quarn_uint32 GetLength() const { return GetColumnSize(); }

        /// The data source's own code of the type behind a shared SQL type;
        /// 0 for a standard type, the default.
        virtual quarn_int16 GetCustomTypeSubcode() const { return 0; }

        static constexpr quarn_int32 DSI_PARAMETER_NO_NULLS = 0;
        static constexpr quarn_int32 DSI_PARAMETER_NULLABLE = 1;
        static constexpr quarn_int32 DSI_PARAMETER_NULLABLE_UNKNOWN = 2;
    };
}
}
