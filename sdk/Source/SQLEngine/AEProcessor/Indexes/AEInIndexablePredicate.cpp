// AEInIndexablePredicate: column IN (values).
#include "SQLEngine/Indexes/AEInIndexablePredicate.h"

#include "SQLEngine/AETree/Boolean/AEInPredicate.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    // Turns an IN predicate with a literal value list into an index predicate that carries the
    // values as a vector. CheckedIn vets the predicate while the base class is being initialised,
    // so the constructor body can use the list without testing it again.
    AEInPredicate* CheckedIn(AEInPredicate* in_inPredicate)
    {
        if ((nullptr == in_inPredicate) || (nullptr == in_inPredicate->GetRightOperand()) ||
            (AE_NT_VALUELIST != in_inPredicate->GetRightOperand()->GetNodeType()))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return in_inPredicate;
    }
}

    AEInIndexablePredicate::AEInIndexablePredicate(AEInPredicate* in_inPredicate, AERelationalExpr* in_relation,
                                                   quarn_uint16 in_column)
        : AEIndexablePredicate(AE_IDXPRED_IN, CheckedIn(in_inPredicate), in_relation, in_column)
    {
        AENode* list = in_inPredicate->GetRightOperand();
        // The values keep the order and any duplicates of the list; an empty list gives an empty
        // vector.
        m_inList.reserve(list->GetChildCount());
        for (quarn_uint32 i = 0; i < list->GetChildCount(); ++i)
        {
            m_inList.push_back(list->GetChild(i)->GetAsValueExpr());
        }
    }
}
}
