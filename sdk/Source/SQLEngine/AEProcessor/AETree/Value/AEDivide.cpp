// AEDivide: division.
#include "SQLEngine/AETree/Value/AEDivide.h"

#include "SQLEngine/AETree/Value/AEBinaryValueExpr.h"

#include "DSI/Client/DSIColumnMetadata.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/QRUtils.h"
#include "SQLEngine/Core/ICoercionHandler.h"
#include "Support/QuarnAssert.h"
#include "Support/SingletonWrapperT.h"
#include "Support/OperandRelease.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace Quarn
{
namespace SQLEngine
{
    AEDivide::AEDivide(ICoercionHandler* in_coercionHandler, Support::SharedPtr<AEValueExpr> in_left,
                       Support::SharedPtr<AEValueExpr> in_right)
        : AEBinaryValueExpr(in_coercionHandler, std::move(in_left), std::move(in_right))
    {
        InitializeMetadata(AE_LTC_DIVIDE);
    }

    void AEDivide::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitDivide(this); }
    AEDivide* AEDivide::Clone() const { return new AEDivide(*this); }
    quarn_wstring AEDivide::GetLogString() const { return quarn_wstring(u"AEDivide"); }
    void AEDivide::UpdateMetadata(DSIExtDataEngineContext*) { DoUpdateMetadata(AE_LTC_DIVIDE); }
}
}
