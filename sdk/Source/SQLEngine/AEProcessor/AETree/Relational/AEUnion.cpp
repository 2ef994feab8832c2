// AEUnion: UNION and UNION ALL.
#include "SQLEngine/AETree/Relational/AEUnion.h"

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
        constexpr QRSqlErrorType ERR_INCOMPATIBLE_UNION = QRSqlErrorType(41);
    }

    AEUnion::AEUnion(ICoercionHandler* in_coercionHandler, Support::AutoPtr<AERelationalExpr> in_left,
                     Support::AutoPtr<AERelationalExpr> in_right, bool in_isAll)
        : AESetOperationExpr(in_coercionHandler, std::move(in_left), std::move(in_right), in_isAll)
    {
        InitializeMetadata(AE_LTC_UNION, ERR_INCOMPATIBLE_UNION);
    }

    AEUnion::AEUnion(const AEUnion& in_other) : AESetOperationExpr(in_other)
    {
        InitializeMetadata(AE_LTC_UNION, ERR_INCOMPATIBLE_UNION);
    }

    void AEUnion::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitUnion(this); }
    AEUnion* AEUnion::Clone() const { return new AEUnion(*this); }
    quarn_wstring AEUnion::GetLogString() const { return quarn_wstring(u"AEUnion"); }
}
}
