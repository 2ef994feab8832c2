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
    void ETScalarFn::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitScalarFn(this);
    }

    ETNode* ETScalarFn::GetChild(quarn_size_t) const { QR_THROW_INVALID_OPERATION("GetChild"); }

    void ETThrowInvalidSqlType(const Support::SqlTypeMetadata* in_type)
    {
        ETThrowInvalidComparisonType(in_type->GetSqlType(), __FILE__, __LINE__);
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
