// AESearchedCase: CASE WHEN condition THEN value ..., its result type
// the coerced type of its branches.
#include "SQLEngine/AETree/Value/AESearchedCase.h"

#include "SQLEngine/AETree/Value/AECaseExprBase.h"

#include <algorithm>
#include <limits>

#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Value/AESimpleWhenClause.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/ICoercionHandler.h"
#include "SQLEngine/Parser/PSParseNodeTypes.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sqlext.h>

namespace Quarn
{
namespace SQLEngine
{
    // AESearchedCase

    AESearchedCase::AESearchedCase(Support::AutoPtr<AEValueList> in_whenClauseList, Support::SharedPtr<AEValueExpr> in_elseClause,
                                   ICoercionHandler* in_coercionHandler)
        : AECaseExprBase(std::move(in_whenClauseList), std::move(in_elseClause), in_coercionHandler)
    {
        InitializeMetadata();
    }

    // The base class copies the branches; the result type is then derived again from this node's
    // own state instead of being taken from in_other.
    AESearchedCase::AESearchedCase(const AESearchedCase& in_other) : AECaseExprBase(in_other)
    {
        InitializeMetadata();
        // Comes after InitializeMetadata, so the alias from in_other is set on metadata that has
        // already been derived.
        CopyAlias(in_other);
    }

    void AESearchedCase::InitializeMetadata()
    {
        // Reset before the derivation, so a value copied from another node or left by an earlier
        // pass does not carry over.
        m_containsParameter = false;
        DeriveResultType();
    }

    void AESearchedCase::UpdateMetadata(DSIExtDataEngineContext*) { ReinitializeKeepingAlias(); }

    void AESearchedCase::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitSearchedCase(this); }

    // Returns a raw pointer from new, which the caller must take ownership of.
    AESearchedCase* AESearchedCase::Clone() const { return new AESearchedCase(*this); }

    quarn_wstring AESearchedCase::GetLogString() const { return quarn_wstring(u"AESearchedCase"); }

    // The WHEN list counts as one child however many clauses it holds: three WHENs plus an ELSE
    // give 2, not 4.
    quarn_uint32 AESearchedCase::GetChildCount() const { return m_elseClause.IsNull() ? 1 : 2; }

    const AENode* AESearchedCase::GetChild(quarn_uint32 in_index) const
    {
        // The cast selects the non-const overload, which changes nothing; without it this call
        // would recurse forever.
        return const_cast<AESearchedCase*>(this)->GetChild(in_index);
    }

    AENode* AESearchedCase::GetChild(quarn_uint32 in_index)
    {
        // With no ELSE the count is 1, so index 1 throws instead of returning a null child.
        if (in_index >= GetChildCount())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return (0 == in_index) ? static_cast<AENode*>(m_whenClauseList.Get()) : m_elseClause.Get();
    }

    // Appends in GetChild order, leaving existing entries in place and adding no null for an
    // absent ELSE.
    void AESearchedCase::CollectChildPointers(std::vector<AENode*>& io_pointers)
    {
        io_pointers.push_back(m_whenClauseList.Get());
        if (!m_elseClause.IsNull())
        {
            io_pointers.push_back(m_elseClause.Get());
        }
    }
}
}
