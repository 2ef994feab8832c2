// AEWithClause: unique names, resolution and the owning scope's identifier.
#include "SQLEngine/AETree/AEWithClause.h"

#include "SQLEngine/AETree/Relational/AECommonTableExprScope.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    // Holds the named table expressions of a WITH clause in list order and resolves table names to
    // them by linear search. AddCommonTableExpression refuses a name that is already present under
    // exact comparison, and ResolveCommonTableExpression relies on this by looking for a second
    // match only when case is ignored. A resolved reference stores the clause and an index rather
    // than the expression itself. It reads its scope identifier through the clause's parent, so
    // the clause must already hang under a common table expression scope; with no clause, no
    // parent or another kind of parent, the call throws.
    quarn_uint32 AEWithClause::CTERef::GetScopeIdentifier() const
    {
        AENode* parent = (nullptr == m_withClause) ? nullptr : m_withClause->GetParent();
        if ((nullptr == parent) || (AE_NT_RX_COMMONTABLEEXPRSCOPE != parent->GetNodeType()))
        {
            QR_THROW_LOGIC_ERROR();
        }
        return static_cast<AECommonTableExprScope*>(parent->GetAsRelationalExpr())->GetScopeIdentifier();
    }

    // Clones the expressions in their original order, so an index means the same position in both
    // clauses. They go through AddNode without the uniqueness check, since the source list already
    // passed it. m_origin remembers the clause that was copied.
    AEWithClause::AEWithClause(const AEWithClause& in_other)
        : AENodeListT<AENode, AENamedRelationalExpr, Support::AutoPtr<AENamedRelationalExpr>>(in_other),
          m_origin(const_cast<AEWithClause*>(&in_other))
    {
        m_nodes.reserve(in_other.m_nodes.size());
        for (const Support::AutoPtr<AENamedRelationalExpr>& expression : in_other.m_nodes)
        {
            Support::AutoPtr<AENode> copy(expression->Clone());
            AENamedRelationalExpr* named = copy->GetAsRelationalExpr()->GetAsNamedRelationalExpr();
            // Both pointers refer to the same clone, so copy must let go before a second owner is
            // made. Detaching after the conversion keeps the clone owned if the conversion throws.
            copy.Detach();
            AddNode(Support::AutoPtr<AENamedRelationalExpr>(named));
        }
    }

    AEWithClause::~AEWithClause() = default;

    void AEWithClause::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitWithClause(this); }

    AEWithClause* AEWithClause::Clone() const { return new AEWithClause(*this); }

    quarn_wstring AEWithClause::GetLogString() const { return quarn_wstring(u"AEWithClause"); }

    AENamedRelationalExpr* AEWithClause::GetCommonTableExpression(quarn_uint32 in_index) const
    {
        if (in_index >= m_nodes.size())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return m_nodes[in_index].Get();
    }

    // Returns the first match at or after in_start, or the list size when there is none. A start
    // equal to the size is valid and finds nothing.
    quarn_uint32 AEWithClause::FindName(const quarn_wstring& in_name, bool in_caseSensitive, quarn_uint32 in_start) const
    {
        const quarn_uint32 count = static_cast<quarn_uint32>(m_nodes.size());
        for (quarn_uint32 i = in_start; i < count; ++i)
        {
            quarn_wstring name;
            m_nodes[i]->GetTableName(name);
            if (name.IsEqual(in_name, in_caseSensitive))
            {
                return i;
            }
        }
        return count;
    }

    void AEWithClause::AddCommonTableExpression(Support::AutoPtr<AENamedRelationalExpr> in_expression)
    {
        if (!in_expression)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        quarn_wstring name;
        in_expression->GetTableName(name);
        if (FindName(name, true, 0) != m_nodes.size())
        {
            QR_THROW(QRSqlErrorException(QR_ERR_CTE_NOT_UNIQUE_IN_WITH_CLAUSE, QRV_LOCALIZABLE_STRING_VEC1(name)));
        }
        AddNode(std::move(in_expression));
    }

    std::optional<AEWithClause::CTERef> AEWithClause::ResolveCommonTableExpression(const quarn_wstring& in_tableName,
                                                                                   bool in_caseSensitive)
    {
        const quarn_uint32 found = FindName(in_tableName, in_caseSensitive, 0);
        if (found == m_nodes.size())
        {
            return std::nullopt;
        }
        // Exact names are unique by construction; names that differ only in
        // case make a case-insensitive reference ambiguous.
        if (!in_caseSensitive && (FindName(in_tableName, false, found + 1) != m_nodes.size()))
        {
            // With T and t in the list, a case-insensitive lookup of t first finds index 0, then
            // the search from 1 finds index 1 and ends here.
            QR_THROW(QRSqlErrorException(QR_ERR_TABLE_REF_MATCHES_MULT_CTES, QRV_LOCALIZABLE_STRING_VEC1(in_tableName)));
        }
        CTERef reference;
        reference.m_withClause = this;
        reference.m_index = found;
        return reference;
    }
}
}
