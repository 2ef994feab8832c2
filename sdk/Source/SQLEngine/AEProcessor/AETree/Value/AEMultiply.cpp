// AEMultiply: multiplication.
#include "SQLEngine/AETree/Value/AEMultiply.h"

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
    // A product is built on the shared binary-expression base: the constructor hands both operands
    // to it and derives the result type at once, so a new node can already describe itself.
    // UpdateMetadata derives that type again through the same multiply operation code, and both
    // places have to keep naming that one code or the description would change on refresh.
    AEMultiply::AEMultiply(ICoercionHandler* in_coercionHandler, Support::SharedPtr<AEValueExpr> in_left,
                           Support::SharedPtr<AEValueExpr> in_right)
        : AEBinaryValueExpr(in_coercionHandler, std::move(in_left), std::move(in_right))
    {
        InitializeMetadata(AE_LTC_MULTIPLY);
    }

    void AEMultiply::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitMultiply(this); }
    AEMultiply* AEMultiply::Clone() const { return new AEMultiply(*this); }
    quarn_wstring AEMultiply::GetLogString() const { return quarn_wstring(u"AEMultiply"); }
    void AEMultiply::UpdateMetadata(DSIExtDataEngineContext*) { DoUpdateMetadata(AE_LTC_MULTIPLY); }
    // Multiplication is commutative, so a * b may be matched with b * a: the operands pair in
    // order or swapped.
    quarn_uint32 AEMultiply::GetChildPairings(const AENode*) const { return AE_PAIR_IN_ORDER | AE_PAIR_SWAPPED; }
}
}
