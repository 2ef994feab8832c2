// AEIntersect: INTERSECT, which runs only when the data engine takes it over.
#include "SQLEngine/AETree/Relational/AEIntersect.h"

#include "SQLEngine/AETree/Relational/AESetOperationExpr.h"

#include "DSI/Client/DSIColumn.h"
#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/ICoercionHandler.h"
#include "Support/Exceptions/LocalizableStringVecBuilder.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        constexpr QRSqlErrorType ERR_INCOMPATIBLE_INTERSECT = QRSqlErrorType(43);
    }

    AEIntersect::AEIntersect(ICoercionHandler* in_coercionHandler, Support::AutoPtr<AERelationalExpr> in_left,
                             Support::AutoPtr<AERelationalExpr> in_right, bool in_isAll)
        : AESetOperationExpr(in_coercionHandler, std::move(in_left), std::move(in_right), in_isAll)
    {
        InitializeMetadata(AE_LTC_INTERSECT, ERR_INCOMPATIBLE_INTERSECT);
    }

    AEIntersect::AEIntersect(const AEIntersect& in_other) : AESetOperationExpr(in_other)
    {
        InitializeMetadata(AE_LTC_INTERSECT, ERR_INCOMPATIBLE_INTERSECT);
    }

    void AEIntersect::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitIntersect(this); }
    AEIntersect* AEIntersect::Clone() const { return new AEIntersect(*this); }
    quarn_wstring AEIntersect::GetLogString() const { return quarn_wstring(u"AEIntersect"); }
}
}
