// DSIExtSupportedConversions: which SQL type the engine converts into which.
// The table is the one the connection reports for the conversion queries of
// SQLGetInfo, so SQL text and the connection agree on what converts.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace SQLEngine
{
    class DSIExtSupportedConversions
    {
    public:
        DSIExtSupportedConversions() = default;
        virtual ~DSIExtSupportedConversions() = default;

        /// Whether a value of the source type converts into the target type.
        /// Two identical codes always do; otherwise an unknown code raises
        /// "InvalidSqlDataType".
        virtual bool IsSupportedConversion(quarn_int16 in_sourceType, quarn_int16 in_targetType);

        /// The conversion-mask bit of a type; "InvalidSqlDataType" for a type without one.
        static quarn_uint32 SqlTypeToBitMask(quarn_int16 in_sqlType);
    };
}
}
