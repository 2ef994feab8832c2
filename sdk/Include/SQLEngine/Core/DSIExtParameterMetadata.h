// DSIExtParameterMetadata: the description of one parameter that a data
// engine's procedure declares.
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
    };
}
}
