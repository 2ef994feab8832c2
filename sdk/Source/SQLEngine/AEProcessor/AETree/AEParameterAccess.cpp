// Parameter typing and description: the data engine frame settles the type
// of every marker when the statement is prepared, and writes what it settled
// into the implementation parameter descriptor's records when the ODBC layer
// populates them.
#include "SQLEngine/AETree/AEParameterAccess.h"

#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Core/IParameterDescriptions.h"
#include "DSI/Core/IParameterSource.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    DSI::DSIParameterType DirectionOf(const AEParameter* in_parameter)
    {
        switch (in_parameter->GetParamType())
        {
            case DSI::DSI_PARAM_INPUT_OUTPUT:
                return DSI::DSI_PARAM_INPUT_OUTPUT;
            case DSI::DSI_PARAM_OUTPUT:
                return DSI::DSI_PARAM_OUTPUT;
            case DSI::DSI_PARAM_RETURN_VALUE:
                return DSI::DSI_PARAM_RETURN_VALUE;
            default:
                return DSI::DSI_PARAM_INPUT;
        }
    }
}

    void SettleParameterMetadata(AEParameter* in_parameter)
    {
        QUARN_ASSERT(in_parameter);
        // The first request infers the type; a marker that stands where no
        // rule gives it one fails here, at prepare, with the tree's error.
        in_parameter->GetMetadata();
    }

    void DescribeParameter(AEParameter* in_parameter, DSI::IParameterDescriptions* io_descriptions,
                           bool in_unboundedCharacterData)
    {
        QUARN_ASSERT(in_parameter);
        QUARN_ASSERT(io_descriptions);
        Support::SqlTypeMetadata* type = in_parameter->GetMetadata();
        QUARN_ASSERT(type);
        DSI::IParameterSource* record = io_descriptions->RegisterParameter(in_parameter->GetIndex());
        QUARN_ASSERT(record);

        // The SQL type goes before the length, precision and scale: setting
        // a record's type resets the fields that depend on it.
        const DSI::DSIColumnMetadata* column = in_parameter->GetColumnMetadata();
        if ((nullptr != column) && !column->m_unnamed)
        {
            record->SetName(column->m_name);
            record->SetUnnamed(false);
        }
        record->SetSQLType(type->GetSqlType());
        record->SetUnsigned(type->IsUnsigned());
        record->SetParameterType(DirectionOf(in_parameter));
        record->SetLength(type->GetLengthOrIntervalPrecision());
        record->SetPrecision(type->GetPrecision());
        record->SetScale(type->GetScale());
        record->SetNullable(static_cast<quarn_int16>(in_parameter->GetNullable()));
        if (in_unboundedCharacterData && type->IsCharacterOrBinaryType())
        {
            record->SetLengthBounded(false);
        }
    }
}
}
