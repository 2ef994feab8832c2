// IParameterSource: one parameter of the current parameter set as the ODBC
// layer hands it to a data engine: its number and description, and either
// the application's input value or the place an output value goes.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace Support
{
    class SqlData;
    class SqlTypeMetadata;
}

namespace DSI
{
    /// The direction of a parameter, as SQL_DESC_PARAMETER_TYPE gives it.
    enum DSIParameterType : quarn_int32
    {
        DSI_PARAM_INPUT = 1,
        DSI_PARAM_INPUT_OUTPUT = 2,
        DSI_PARAM_OUTPUT = 4,
        DSI_PARAM_RETURN_VALUE = 5
    };

    class IParameterSource
    {
    public:
        virtual ~IParameterSource() = default;

        /// Counted from 1.
        virtual quarn_uint16 GetParameterNumber() = 0;
        virtual DSIParameterType GetParameterType() = 0;
        virtual quarn_int16 GetSQLType() = 0;
        virtual bool IsUnsigned() = 0;
        virtual Support::SqlTypeMetadata* GetMetadata() = 0;

        /// The parameter's description changed since the statement last ran.
        virtual bool IsMetadataChanged() = 0;

        /// The value reaches the data engine in pieces, pushed at execution.
        virtual bool IsPushedValue() = 0;
        virtual bool IsNull() = 0;

        /// The application asked for the parameter's default value.
        virtual bool IsInputDefaultValue() = 0;

        /// The bytes of the input value and their length; no data (and the
        /// length untouched) for a null value.
        virtual const void* GetInputData(quarn_uint32& io_length) = 0;

        /// The value an output parameter is written into.
        virtual Support::SqlData* GetSqlDataForOutput() = 0;
    };
}
}
