// IParameterSource: one parameter of the current parameter set as the ODBC
// layer hands it to a data engine: its number and description, and either
// the application's input value or the place an output value goes.
#pragma once

#include "Support/PlatformAbstraction/ICU/EncodingType.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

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

    /// The description of one parameter: what the implementation parameter
    /// descriptor's record says of it. A data engine that describes the
    /// parameters of a prepared statement writes it through the setters;
    /// sources that carry values refuse the writes.
    class IParameterDescription
    {
    public:
        virtual ~IParameterDescription() = default;

        virtual quarn_int32 GetIntervalPrecision() = 0;
        virtual quarn_uint32 GetLength() = 0;
        virtual const Support::quarn_wstring& GetName() = 0;
        virtual quarn_int32 GetNumPrecRadix() = 0;
        virtual DSIParameterType GetParameterType() = 0;
        virtual quarn_int16 GetPrecision() = 0;
        virtual quarn_int16 GetScale() = 0;
        virtual Support::EncodingType GetEncoding() = 0;
        virtual quarn_int16 GetSQLType() = 0;
        /// 0 no nulls, 1 nullable, 2 unknown.
        virtual quarn_int16 IsNullable() = 0;
        virtual bool IsUnsigned() = 0;
        /// Counted from 1.
        virtual quarn_uint16 GetParameterNumber() = 0;
        virtual bool IsCaseSensitive() = 0;
        virtual bool IsUnnamed() = 0;
        virtual Support::SqlTypeMetadata* GetMetadata() = 0;

        virtual void SetCaseSensitive(bool in_value) = 0;
        virtual void SetIntervalPrecision(quarn_int32 in_value) = 0;
        virtual void SetLength(quarn_uint32 in_value) = 0;
        virtual void SetName(const Support::quarn_wstring& in_value) = 0;
        virtual void SetParameterType(DSIParameterType in_value) = 0;
        virtual void SetPrecision(quarn_int16 in_value) = 0;
        virtual void SetScale(quarn_int16 in_value) = 0;
        virtual void SetEncoding(Support::EncodingType in_value) = 0;
        virtual void SetNullable(quarn_int16 in_value) = 0;
        virtual void SetSQLType(quarn_int16 in_value) = 0;
        virtual void SetUnnamed(bool in_value) = 0;

        /// Whether the column the parameter goes to bounds the length of
        /// its character or binary values (it does unless the data source
        /// says otherwise). Where it does not, the column size the
        /// application binds describes the value and cuts or refuses none.
        virtual void SetLengthBounded(bool in_value) { (void)in_value; }
    };

    class IParameterSource : public IParameterDescription
    {
    public:
        /// Wide text counts two bytes a character; narrow text and binary
        /// their length; other types their octet length.
        virtual quarn_int32 GetOctetLength() = 0;

        /// The parameter's description changed since the statement last ran.
        virtual bool IsMetadataChanged() = 0;

        virtual void SetUnsigned(bool in_value) = 0;

        /// The value an output parameter is written into.
        virtual Support::SqlData* GetSqlDataForOutput() = 0;

        /// The value reaches the data engine in pieces, pushed at execution.
        virtual bool IsPushedValue() = 0;
        virtual bool IsNull() = 0;

        /// The application asked for the parameter's default value.
        virtual bool IsInputDefaultValue() = 0;

        /// The bytes of the input value and their length; no data (and the
        /// length untouched) for a null value.
        virtual const void* GetInputData(quarn_uint32& io_length) = 0;

        /// The input value itself (null or not).
        virtual Support::SqlData* GetInputSqlData() = 0;
    };
}
}
