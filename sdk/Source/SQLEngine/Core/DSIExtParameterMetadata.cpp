// The default answers of a procedure parameter's description.
#include "SQLEngine/Core/DSIExtParameterMetadata.h"

#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        // Derives a parameter's radix from its SQL type: 10 when the process-wide type utilities
        // class it as exact or approximate numeric, and 0 for the rest, such as character types,
        // to which no radix applies.
        constexpr quarn_int32 DECIMAL_RADIX = 10;
        constexpr quarn_int32 NO_RADIX = 0;
    }

    quarn_int32 DSIExtParameterMetadata::GetRadix() const
    {
        Support::SqlDataTypeUtilities* types = Support::GetProcessSqlDataTypeUtilities();
        const quarn_int16 sqlType = GetSqlType();
        return (types->IsExactNumericType(sqlType) || types->IsApproximateNumericType(sqlType)) ? DECIMAL_RADIX
                                                                                                : NO_RADIX;
    }
}
}
