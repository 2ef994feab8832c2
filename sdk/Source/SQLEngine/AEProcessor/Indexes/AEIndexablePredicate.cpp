// AEIndexablePredicate: the checked construction and the failing downcasts.
#include "SQLEngine/Indexes/AEIndexablePredicate.h"

#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    // Lets the single-expression constructor delegate to the vector one. The null check has to sit
    // here, because the delegated constructor receives only the finished vector; a bad relation or
    // column is still caught there.
    std::vector<AEBooleanExpr*> OneSource(AEBooleanExpr* in_booleanExpr)
    {
        if (nullptr == in_booleanExpr)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return std::vector<AEBooleanExpr*>{in_booleanExpr};
    }
}

    // The members are filled first and checked afterwards, so a throw leaves no usable object
    // behind. The list is checked through m_booleanExprs, since in_booleanExprs has already been
    // moved from.
    AEIndexablePredicate::AEIndexablePredicate(AEIndexablePredicateType in_type,
                                               std::vector<AEBooleanExpr*> in_booleanExprs,
                                               AERelationalExpr* in_relation, quarn_uint16 in_column)
        : m_type(in_type), m_booleanExprs(std::move(in_booleanExprs)), m_relation(in_relation), m_column(in_column)
    {
        // The null test must come first, as the next one calls through the relation. Columns count
        // from zero: a relation of 3 columns takes 0 to 2 and refuses 3.
        if ((nullptr == m_relation) || (in_column >= m_relation->GetColumnCount()) || m_booleanExprs.empty())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        for (AEBooleanExpr* source : m_booleanExprs)
        {
            if (nullptr == source)
            {
                QR_THROW_INVALID_ARGUMENT();
            }
        }
    }

    AEIndexablePredicate::AEIndexablePredicate(AEIndexablePredicateType in_type, AEBooleanExpr* in_booleanExpr,
                                               AERelationalExpr* in_relation, quarn_uint16 in_column)
        : AEIndexablePredicate(in_type, OneSource(in_booleanExpr), in_relation, in_column)
    {
    }

    AEIndexablePredicate::~AEIndexablePredicate() = default;

    bool AEIndexablePredicate::RequiresResidualFilter() const { return false; }

    // A predicate of another kind throws here instead of returning null, so callers must know the
    // kind before they ask.
    AEEqualityPredicate* AEIndexablePredicate::GetAsEqualityPredicate()
    {
        QR_THROW_INVALID_OPERATION("GetAsEqualityPredicate");
    }

    AEInIndexablePredicate* AEIndexablePredicate::GetAsInPredicate() { QR_THROW_INVALID_OPERATION("GetAsInPredicate"); }

    AEPrefixPredicate* AEIndexablePredicate::GetAsPrefixPredicate() { QR_THROW_INVALID_OPERATION("GetAsPrefixPredicate"); }

    AERangePredicate* AEIndexablePredicate::GetAsRangePredicate() { QR_THROW_INVALID_OPERATION("GetAsRangePredicate"); }

    // Forwards to the non-const overload so that both give the same answer or the same exception.
    // The cast holds only as long as that overload leaves the object unchanged.
    const AEEqualityPredicate* AEIndexablePredicate::GetAsEqualityPredicate() const
    {
        return const_cast<AEIndexablePredicate*>(this)->GetAsEqualityPredicate();
    }

    const AEPrefixPredicate* AEIndexablePredicate::GetAsPrefixPredicate() const
    {
        return const_cast<AEIndexablePredicate*>(this)->GetAsPrefixPredicate();
    }

    const AERangePredicate* AEIndexablePredicate::GetAsRangePredicate() const
    {
        return const_cast<AEIndexablePredicate*>(this)->GetAsRangePredicate();
    }
}
}
