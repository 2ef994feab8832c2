// AEAdd: the binary plus.
#include "SQLEngine/AETree/Value/AEAdd.h"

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
    // A plus node is a thin shell over AEBinaryValueExpr: the base takes both operands and the
    // handler, and the lookup code given here selects the plus rules wherever the result type is
    // derived.
    AEAdd::AEAdd(ICoercionHandler* in_coercionHandler, Support::SharedPtr<AEValueExpr> in_left,
                 Support::SharedPtr<AEValueExpr> in_right)
        : AEBinaryValueExpr(in_coercionHandler, std::move(in_left), std::move(in_right))
    {
        // Runs in the body because it reads the metadata of both operands, which the base must
        // hold by then.
        InitializeMetadata(AE_LTC_BINARY_PLUS);
    }

    void AEAdd::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitAdd(this); }
    AEAdd* AEAdd::Clone() const { return new AEAdd(*this); }
    quarn_wstring AEAdd::GetLogString() const { return quarn_wstring(u"AEAdd"); }
    // Derives the type again only if an operand's type has changed; the context is not used.
    void AEAdd::UpdateMetadata(DSIExtDataEngineContext*) { DoUpdateMetadata(AE_LTC_BINARY_PLUS); }

    // A character result means concatenation, where 'a' + 'b' is not 'b' + 'a', so operands pair
    // only in order. Other sums commute, as 1 + 2 and 2 + 1 do, and also allow the swapped
    // pairing.
    quarn_uint32 AEAdd::GetChildPairings(const AENode*) const
    {
        const Support::SqlTypeMetadata* type = m_typeMetadata.Get();
        const bool concatenation = (nullptr != type) && type->IsAnyCharacterType();
        return concatenation ? AE_PAIR_IN_ORDER : (AE_PAIR_IN_ORDER | AE_PAIR_SWAPPED);
    }
}
}
