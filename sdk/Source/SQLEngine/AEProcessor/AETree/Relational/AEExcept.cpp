// AEExcept: EXCEPT, which runs only when the data engine takes it over.
#include "SQLEngine/AETree/Relational/AEExcept.h"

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
        constexpr QRSqlErrorType ERR_INCOMPATIBLE_EXCEPT = QRSqlErrorType(42);
    }

    AEExcept::AEExcept(ICoercionHandler* in_coercionHandler, Support::AutoPtr<AERelationalExpr> in_left,
                       Support::AutoPtr<AERelationalExpr> in_right, bool in_isAll)
        : AESetOperationExpr(in_coercionHandler, std::move(in_left), std::move(in_right), in_isAll)
    {
        InitializeMetadata(AE_LTC_EXCEPT, ERR_INCOMPATIBLE_EXCEPT);
    }

    AEExcept::AEExcept(const AEExcept& in_other) : AESetOperationExpr(in_other)
    {
        InitializeMetadata(AE_LTC_EXCEPT, ERR_INCOMPATIBLE_EXCEPT);
    }

    void AEExcept::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitExcept(this); }
    AEExcept* AEExcept::Clone() const { return new AEExcept(*this); }
    quarn_wstring AEExcept::GetLogString() const { return quarn_wstring(u"AEExcept"); }
}
}
