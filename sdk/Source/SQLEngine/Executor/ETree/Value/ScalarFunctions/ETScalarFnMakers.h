// The families of scalar functions, each with the maker the factory asks:
// a maker answers the node for a function id of its family, or null when the
// id is not one of its own.
#pragma once

#include "SQLEngine/Core/QRUtils.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETScalarFn.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEScalarFn;
    class DSIExtExecutorContext;

    /// What a maker reads to choose and build a node.
    struct ETScalarFnChoice
    {
        QRScalarFnId m_id;
        AEScalarFn* m_node;
        DSIExtExecutorContext* m_context;
        Support::SqlTypeMetadata* m_resultType;
        ETScalarFnArgTypes m_argTypes;
        Support::AutoPtr<ETValueList> m_arguments;
    };

    /// "InvalidSqlDataType" naming the SQL type.
    [[noreturn]] void ETThrowInvalidSqlType(const Support::SqlTypeMetadata* in_type);

    /// 1 narrow (CHAR, VARCHAR, LONGVARCHAR), 2 wide (WCHAR ...), 0 neither.
    int ETCharacterKind(const Support::SqlTypeMetadata* in_type);

    Support::AutoPtr<ETValueExpr> ETMakeStringScalarFn(ETScalarFnChoice& io_choice);
    Support::AutoPtr<ETValueExpr> ETMakeNumericScalarFn(ETScalarFnChoice& io_choice);
    Support::AutoPtr<ETValueExpr> ETMakeSystemScalarFn(ETScalarFnChoice& io_choice);
    Support::AutoPtr<ETValueExpr> ETMakeDateTimeScalarFn(ETScalarFnChoice& io_choice);
    Support::AutoPtr<ETValueExpr> ETMakeMathScalarFn(ETScalarFnChoice& io_choice);
}
}
