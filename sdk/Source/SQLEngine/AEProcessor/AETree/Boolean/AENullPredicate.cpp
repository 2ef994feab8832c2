// AENullPredicate: IS [NOT] NULL over a row of values.
#include "SQLEngine/AETree/Boolean/AENullPredicate.h"

#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Core/IColumn.h"
#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AESemantics.h"
#include "SQLEngine/AETree/AESqlTypesLookupTable.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Context/CustomBehaviorProvider.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "Support/QuarnAssert.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <algorithm>
#include <limits>

namespace Quarn
{
namespace SQLEngine
{
    AENullPredicate::AENullPredicate(Support::AutoPtr<AEValueList> in_operand) : AENullPredicateBase(std::move(in_operand)) {}

    // Clones the whole value list, so the copy shares no values with its source. A source without
    // an operand is accepted and nothing is cloned; GetMetadata on such a node throws.
    AENullPredicate::AENullPredicate(const AENullPredicate& in_other) : AENullPredicateBase(in_other)
    {
        if (nullptr != in_other.GetOperand())
        {
            SetOperand(Support::AutoPtr<AEValueList>(in_other.GetOperand()->Clone()));
        }
    }

    void AENullPredicate::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitNullPredicate(this); }
    AENullPredicate* AENullPredicate::Clone() const { return new AENullPredicate(*this); }
    quarn_wstring AENullPredicate::GetLogString() const { return quarn_wstring(u"AENullPredicate"); }

    // Answers with the type of the first value in the row, not with a boolean type: for a row of
    // an INTEGER and a VARCHAR it returns the INTEGER metadata. The pointer is the one the value
    // itself returns, so a change made through it reaches that value.
    Support::SqlTypeMetadata* AENullPredicate::GetMetadata()
    {
        AEValueList* operand = GetOperand();
        // The null test has to come first, because the count is read through the operand.
        if ((nullptr == operand) || (0 == operand->GetChildCount()))
        {
            AE_THROW_INVALID_AET();
        }
        return operand->GetChild(0)->GetAsValueExpr()->GetMetadata();
    }
}
}
