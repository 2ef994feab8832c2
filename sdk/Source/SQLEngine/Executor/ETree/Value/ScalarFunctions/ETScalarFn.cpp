// ETScalarFn: the scalar-function node base, and the type checks its
// functions share.
#include "SQLEngine/ETree/Value/ScalarFunctions/ETScalarFn.h"

#include <sql.h>
#include <sqlext.h>

#include "ETScalarFnMakers.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "SQLEngine/Core/QREngineStage.h"
#include "SQLEngine/ETree/ETComparisonTypeDispatch.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
    // Supplies what scalar-function nodes have in common: the visitor callback, a GetChild that
    // refuses whatever index it is given, and the type checks that go with building nodes.
    // ETCharacterKind sorts a SQL type into narrow, wide or neither, and the makers use that
    // answer to pick a node's form. A type that fits no form goes to ETThrowInvalidSqlType, which
    // ends in an exception. ETCheckArgumentHolds compares an argument's metadata with the C++ kind
    // it is to be read as. Nothing here keeps state between calls.
    void ETScalarFn::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitScalarFn(this);
    }

    ETNode* ETScalarFn::GetChild(quarn_size_t) const { QR_THROW_INVALID_OPERATION("GetChild"); }

    // The file and line passed on are those of this helper, whichever caller refused the type.
    void ETThrowInvalidSqlType(const Support::SqlTypeMetadata* in_type)
    {
        ETThrowInvalidComparisonType(in_type->GetSqlType(), __FILE__, __LINE__);
    }

    // The match is exact, with no widening: TDW_SQL_SINTEGER passes for ET_ARG_INT32 but throws a
    // logic error for ET_ARG_INT64, and signed and unsigned types do not stand in for one another.
    void ETCheckArgumentHolds(const Support::SqlTypeMetadata* in_type, ETArgValueKind in_kind)
    {
        QUARN_ASSERT(in_type);
        const Support::TDWType type = in_type->GetTDWType();
        bool holds = true;
        switch (in_kind)
        {
            // Bytes can be read from a value of any type, so holds stays true.
            case ET_ARG_BYTES: break;
            case ET_ARG_INT8: holds = (Support::TDW_SQL_STINYINT == type); break;
            case ET_ARG_INT16: holds = (Support::TDW_SQL_SSMALLINT == type); break;
            case ET_ARG_UINT16: holds = (Support::TDW_SQL_USMALLINT == type); break;
            case ET_ARG_INT32: holds = (Support::TDW_SQL_SINTEGER == type); break;
            case ET_ARG_UINT32: holds = (Support::TDW_SQL_UINTEGER == type); break;
            case ET_ARG_INT64: holds = (Support::TDW_SQL_SBIGINT == type); break;
            case ET_ARG_UINT64: holds = (Support::TDW_SQL_UBIGINT == type); break;
            case ET_ARG_REAL: holds = (Support::TDW_SQL_REAL == type); break;
            case ET_ARG_DOUBLE: holds = (Support::TDW_SQL_DOUBLE == type) || (Support::TDW_SQL_FLOAT == type); break;
            case ET_ARG_EXACT: holds = (Support::TDW_SQL_NUMERIC == type) || (Support::TDW_SQL_DECIMAL == type); break;
            case ET_ARG_TIMESTAMP: holds = (Support::TDW_SQL_TYPE_TIMESTAMP == type); break;
        }
        if (!holds)
        {
            QR_THROW_LOGIC_ERROR();
        }
    }

    int ETCharacterKind(const Support::SqlTypeMetadata* in_type)
    {
        switch (in_type->GetSqlType())
        {
            case SQL_CHAR:
            case SQL_VARCHAR:
            case SQL_LONGVARCHAR:
                return 1;
            case SQL_WCHAR:
            case SQL_WVARCHAR:
            case SQL_WLONGVARCHAR:
                return 2;
            default:
                return 0;
        }
    }
}
}
