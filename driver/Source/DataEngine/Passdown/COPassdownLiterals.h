// The values of a passed-down WHERE clause: literals and parameters of the
// algebra tree as typed values, their negation and conversion, and their
// text as CQL constants.  Free functions without state.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/quarn_string.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Quarn
{
namespace Support
{
    class IWarningListener;
    class SqlTypeMetadata;
}

namespace SQLEngine
{
    class AELiteral;
    class AEParameter;
}

namespace ZizedovirIROZ
{
    // Null when the literal's type has no passdown form (BIT, binary,
    // intervals); a text that does not parse raises the conversion error.
    Support::AutoPtr<Support::SqlData> CreateSqlDataFromLiteral(SQLEngine::AELiteral* in_literal);

    Support::AutoPtr<Support::SqlData> CreateNullSqlData(Support::SqlTypeMetadata* in_type);

    // The parameter's current input; a character or binary value of an
    // attached type points at the parameter's buffer.
    Support::AutoPtr<Support::SqlData> CreateSqlDataFromParameter(SQLEngine::AEParameter* in_parameter);

    // In place; "COCannotNegateData" for types without a negative.
    void NegateSqlData(Support::SqlData* io_value);

    // Null when there is no converter or the conversion reports anything.
    Support::AutoPtr<Support::SqlData> ConvertSqlData(Support::SqlData* in_value, Support::SqlTypeMetadata* in_target,
                                                      Support::IWarningListener* in_listener);

    Support::quarn_string GetSqlDataAsUTF8String(const Support::SqlData* in_value);
    Support::quarn_string GetDateTimeAsUTF8String(const Support::SqlData* in_value);
    Support::quarn_string GetNumberAsUTF8String(const Support::SqlData* in_value, quarn_int16 in_sqlType);
}
}
