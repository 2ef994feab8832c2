// AESubtract: the binary minus.
#include "SQLEngine/AETree/Value/AESubtract.h"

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
    // Builds the binary minus node, whose result type is worked out in the base class from the two
    // operands under the AE_LTC_BINARY_MINUS code. The constructor does this once, and
    // UpdateMetadata does it again on request with the same code.
    AESubtract::AESubtract(ICoercionHandler* in_coercionHandler, Support::SharedPtr<AEValueExpr> in_left,
                           Support::SharedPtr<AEValueExpr> in_right)
        : AEBinaryValueExpr(in_coercionHandler, std::move(in_left), std::move(in_right))
    {
        // The base constructor has already taken both operands by now, which the type computation
        // depends on.
        InitializeMetadata(AE_LTC_BINARY_MINUS);
    }

    void AESubtract::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitSubtract(this); }
    AESubtract* AESubtract::Clone() const { return new AESubtract(*this); }
    quarn_wstring AESubtract::GetLogString() const { return quarn_wstring(u"AESubtract"); }
    // This code has to stay the same as the one in the constructor, or a refreshed node would be
    // typed as another operation. The context argument is not used.
    void AESubtract::UpdateMetadata(DSIExtDataEngineContext*) { DoUpdateMetadata(AE_LTC_BINARY_MINUS); }
}
}
