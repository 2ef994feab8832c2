// AERelationalExprBuilder: which scope each query expression gets, ORDER BY
// below the top level, WITH clauses and the correlation of what was built.
#include "SQLEngine/AEBuilder/AENativeRelationExprBuilder.h"
#include "SQLEngine/AEBuilder/AERelationalExprBuilder.h"

#include "SQLEngine/AEBuilder/AEBuilderUtilities.h"
#include "SQLEngine/AEBuilder/AEQueryBuilder.h"
#include "SQLEngine/AEBuilder/AEQuerySpecBuilder.h"
#include "SQLEngine/AEBuilder/AESetOperationBuilder.h"
#include "SQLEngine/AETree/Relational/AECommonTableExprScope.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Relational/AETopNSort.h"
#include "SQLEngine/AETree/AEWithClause.h"
#include "SQLEngine/Core/QREngineStage.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Context/DSIExtDataSource.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "Support/AutoPtr.h"

#include <string>
#include <vector>

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        // Takes a null pointer, and tests the data type before asking for the non-terminal type,
        // so callers can pass a child straight from GetChild. False therefore means either a leaf
        // or a parent of another kind; a caller that must tell the two apart has to test the data
        // type itself.
        bool IsRelationalNodeOfKind(PSParseNode* in_node, PSNonTerminalType in_kind)
        {
            return (nullptr != in_node) && (PS_DT_PARENT == in_node->GetDataType()) &&
                   (in_kind == in_node->GetNonTerminalType());
        }

        /// The names of a WITH element's column list, in order.
        std::vector<quarn_wstring> BuildOverridenColumnNameList(PSParseNode* in_node)
        {
            // The caller handles an absent list before calling, so anything but a column name list
            // here is a malformed tree.
            if (!IsRelationalNodeOfKind(in_node, PS_NT_COLUMN_NAME_LIST))
            {
                QR_THROW_INVALID_PARSE_TREE();
            }
            std::vector<quarn_wstring> names;
            for (quarn_uint32 i = 0; i < in_node->GetChildCount(); ++i)
            {
                PSParseNode* child = in_node->GetChild(i);
                if (PS_DT_IDENTIFIER != child->GetDataType())
                {
                    QR_THROW_INVALID_PARSE_TREE();
                }
                names.push_back(child->ToString());
            }
            return names;
        }

        /// One WITH element: its query in a child scope of in_scope, named
        /// after the element.  It is built before it joins the clause, so it
        /// sees only the elements before it.
        Support::AutoPtr<AESubQuery> BuildWithClauseElement(PSParseNode* in_node, const Support::SharedPtr<AEQueryScope>& in_scope)
        {
            // The four children are the query, the element's name, the column list and the SEARCH
            // or CYCLE clause; the last two may be null nodes. The count is tested first so that
            // GetChild(1) is in range.
            if (!IsRelationalNodeOfKind(in_node, PS_NT_COMMON_TABLE_EXPRESSION) || (4 != in_node->GetChildCount()) ||
                (PS_DT_IDENTIFIER != in_node->GetChild(1)->GetDataType()))
            {
                QR_THROW_INVALID_PARSE_TREE();
            }
            PSParseNode* searchOrCycle = in_node->GetChild(3);
            if (!IsNull(searchOrCycle))
            {
                // RECURSIVE is refused before any element is built, so a SEARCH or CYCLE clause
                // found here has no recursion to apply to and gets its own SQL error.
                if (IsRelationalNodeOfKind(searchOrCycle, PS_NT_SEARCH_OR_CYCLE_CLAUSE))
                {
                    QR_THROW(QRSqlErrorException(QR_ERR_SEARCH_OR_CYCLE_WITHOUT_REC));
                }
                QR_THROW_INVALID_PARSE_TREE();
            }
            AERelationalExprBuilder builder(in_scope, true);
            Support::AutoPtr<AERelationalExpr> query = builder.Build(in_node->GetChild(0));
            // IsCorrelated has its answer only once Build has run, so the query is built in a
            // statement of its own first.
            Support::AutoPtr<AESubQuery> element(
                new AESubQuery(std::move(query), in_node->GetChild(1)->ToString(), builder.IsCorrelated(), -1));
            PSParseNode* columns = in_node->GetChild(2);
            if (!IsNull(columns))
            {
                element->OverrideColumnNames(BuildOverridenColumnNameList(columns));
            }
            return element;
        }

        /// Keeps a WITH clause linked to its scope while the scope's queries
        /// are built, and unlinks it on every way out.
        class WithClauseLink
        {
        public:
            // Stores the clause in the scope as a raw pointer without taking ownership: both the
            // scope and the clause must outlive the link.
            WithClauseLink(AEQueryScope& in_scope, AEWithClause* in_withClause) : m_scope(in_scope)
            {
                m_scope.SetWithClause(in_withClause);
            }
            // Sets null rather than an earlier clause, so the link belongs on a scope that had
            // none, such as a newly made child scope.
            ~WithClauseLink() { m_scope.SetWithClause(nullptr); }
            // A copy would unlink the clause when it is destroyed, while the first link is still
            // in use.
            WithClauseLink(const WithClauseLink&) = delete;
            WithClauseLink& operator=(const WithClauseLink&) = delete;

        private:
            AEQueryScope& m_scope;
        };
    }

    // Picks the builder by node kind and leaves the tree in m_nodePtr. Where correlation is
    // recorded, it is read after the build, because outer references are found while names are
    // resolved.
    void AERelationalExprBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node)
    {
        Support::SharedPtr<AEQueryScope> scope = GetQueryScope();
        QUARN_ASSERT(!scope.IsNull());
        switch (in_node.GetNonTerminalType())
        {
            case PS_NT_UNION:
            case PS_NT_UNION_ALL:
            case PS_NT_EXCEPT:
            case PS_NT_EXCEPT_ALL:
            case PS_NT_INTERSECT:
            case PS_NT_INTERSECT_ALL:
            {
                // Without a new scope the set operation stands directly in the caller's scope, so
                // that scope's sort keys are limited to the select list. With one, the scope at
                // hand belongs to the enclosing query and must not be marked.
                if (!m_newScope)
                {
                    scope->SetSortKeysInSelectListOnly(true);
                }
                // Gets the current scope and the flag, not ScopeForQuery(), since each arm settles
                // its own scope: the left arm inherits m_newScope, the right arm always gets a new
                // one. For (a UNION b) UNION c with the flag false, only a is built in the
                // caller's scope.
                AESetOperationBuilder builder(scope, m_newScope);
                m_nodePtr = builder.Build(&in_node);
                m_isCorrelated = builder.HasOuterReferences();
                return;
            }
            case PS_NT_NATIVE_QUERY:
                BuildNativeQuery(in_node);
                return;
            case PS_NT_SELECT_STATEMENT:
                BuildSelectStatement(in_node);
                return;
            case PS_NT_SORTED_SELECT_STATEMENT:
                BuildSortedSelectStatement(in_node);
                return;
            case PS_NT_TABLE_VALUE_LIST:
            {
                AETableConstructorListBuilder builder(scope);
                m_nodePtr = builder.Build(&in_node);
                return;
            }
            case PS_NT_TOP_LEVEL_SELECT_STATEMENT:
            {
                // Held in a local because the correlation is read from this same scope after the
                // build; a second ScopeForQuery() call could return a different, empty child.
                Support::SharedPtr<AEQueryScope> queryScope = ScopeForQuery();
                m_nodePtr = AEQueryBuilder::BuildTopLevelSelectStatement(&in_node, queryScope);
                m_isCorrelated = queryScope->IsCorrelated();
                return;
            }
            case PS_NT_QUERY_SPEC_WITH_WITH_CLAUSE:
                BuildCommonTableExprScope(in_node);
                return;
            default:
                QR_THROW_INVALID_PARSE_TREE();
        }
    }

    // With m_newScope set, each call makes another child scope, so call it once per query and keep
    // the result if it is needed later.
    Support::SharedPtr<AEQueryScope> AERelationalExprBuilder::ScopeForQuery() const
    {
        return m_newScope ? AEQueryScope::MakeChildScope(GetQueryScope()) : GetQueryScope();
    }

    void AERelationalExprBuilder::BuildSelectStatement(PSNonTerminalParseNode& in_node)
    {
        QUARN_ASSERT(PS_NT_SELECT_STATEMENT == in_node.GetNonTerminalType());
        Support::SharedPtr<AEQueryScope> queryScope = ScopeForQuery();
        // Marks only a scope made for this query; a shared one also serves the caller. It is set
        // before the build so that the select is built with it in place.
        if (m_newScope && m_rowsTestedForExistenceOnly)
        {
            queryScope->SetRowsTestedForExistenceOnly();
        }
        AEQuerySpecBuilder builder(queryScope);
        m_nodePtr = builder.Build(&in_node);
        m_isCorrelated = queryScope->IsCorrelated();
    }

    void AERelationalExprBuilder::BuildNativeQuery(PSNonTerminalParseNode& in_node)
    {
        AENativeRelationExprBuilder builder(ScopeForQuery());
        m_nodePtr = builder.Build(&in_node);
    }

    // Handles ORDER BY below the top level, which is accepted only together with a row limit. Sort
    // keys, select and limit all work on one child scope, made here whatever m_newScope says.
    void AERelationalExprBuilder::BuildSortedSelectStatement(PSNonTerminalParseNode& in_node)
    {
        QUARN_ASSERT(PS_NT_SORTED_SELECT_STATEMENT == in_node.GetNonTerminalType());
        if (2 != in_node.GetChildCount())
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        // Must come before the kind test below, which is also false for a leaf and would report a
        // malformed tree as an error in the statement.
        if (PS_DT_PARENT != in_node.GetChild(0)->GetDataType())
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        if (!IsRelationalNodeOfKind(in_node.GetChild(0), PS_NT_SELECT_STATEMENT))
        {
            // A set operation or a VALUES list under a nested ORDER BY has no
            // TOP or LIMIT of its own: the statement's error, not the tree's.
            QR_THROW(QRSqlErrorException(QR_ERR_ORDER_BY_IN_SUBQUERY_WITHOUT_TOP));
        }
        PSParseNode* select = in_node.GetChild(0);
        // Child 1 of the select holds its TOP or LIMIT. A nested SELECT a FROM t ORDER BY a stops
        // here, while SELECT TOP 3 a FROM t ORDER BY a goes on, and the same child later feeds
        // BuildTopNSortNode.
        if ((2 > select->GetChildCount()) || IsNull(select->GetChild(1)))
        {
            QR_THROW(QRSqlErrorException(QR_ERR_ORDER_BY_IN_SUBQUERY_WITHOUT_TOP));
        }
        Support::SharedPtr<AEQueryScope> childScope = AEQueryScope::MakeChildScope(GetQueryScope());
        PSParseNode* orderBy = in_node.GetChild(1);
        if (!IsRelationalNodeOfKind(orderBy, PS_NT_ORDER_BY) || (1 != orderBy->GetChildCount()) ||
            !IsRelationalNodeOfKind(orderBy->GetChild(0), PS_NT_SORT_SPECIFICATION_LIST))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        // The sort list goes into the scope before the select is built, so that the select's
        // builder can find it there. The cast relies on the kind check just above.
        childScope->SetPtSortSpecList(static_cast<PSNonTerminalParseNode*>(orderBy->GetChild(0)));
        childScope->SetHasOrderBy(true);
        // False keeps the select in childScope itself; with true it would get a further child
        // scope, without the sort list set above.
        AERelationalExprBuilder builder(childScope, false);
        Support::AutoPtr<AERelationalExpr> query = builder.Build(select);
        m_isCorrelated = childScope->IsCorrelated();
        m_nodePtr = BuildTopNSortNode(select->GetChild(1), std::move(query), childScope);
    }

    // Builds the elements in order, then the main query, all under one child scope, so the WITH
    // names do not reach the enclosing query's scope.
    void AERelationalExprBuilder::BuildCommonTableExprScope(PSNonTerminalParseNode& in_node)
    {
        QUARN_ASSERT(PS_NT_QUERY_SPEC_WITH_WITH_CLAUSE == in_node.GetNonTerminalType());
        // The three children are the element list, the main query and the RECURSIVE flag, which is
        // a null node when the word is absent.
        if ((3 != in_node.GetChildCount()) || !IsRelationalNodeOfKind(in_node.GetChild(0), PS_NT_WITH_CLAUSE_LIST))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        PSParseNode* recursive = in_node.GetChild(2);
        if (!IsNull(recursive))
        {
            if ((PS_DT_FLAG == recursive->GetDataType()) && (PS_FLAG_RECURSIVE == recursive->GetFlagValue()))
            {
                QR_THROW(QRSqlErrorException(QR_ERR_RECURSIVE_WITH_CLAUSE_NOT_SUPP));
            }
            QR_THROW_INVALID_PARSE_TREE();
        }
        // Declared outside the block below so that it outlives the link, also when a build throws.
        Support::AutoPtr<AEWithClause> withClause(new AEWithClause());
        Support::SharedPtr<AEQueryScope> childScope = AEQueryScope::MakeChildScope(GetQueryScope());
        Support::AutoPtr<AERelationalExpr> mainQuery;
        {
            WithClauseLink link(*childScope, withClause.Get());
            PSParseNode* elements = in_node.GetChild(0);
            for (quarn_uint32 i = 0; i < elements->GetChildCount(); ++i)
            {
                Support::AutoPtr<AESubQuery> element = BuildWithClauseElement(elements->GetChild(i), childScope);
                // Asked before the element is moved into the clause. The flag is only ever raised
                // here, so one correlated element marks the whole expression, whether or not the
                // main query uses it.
                if (element->IsCorrelated())
                {
                    m_isCorrelated = true;
                }
                withClause->AddCommonTableExpression(std::move(element));
            }
            // False, because childScope is already new and is the scope the clause is linked to.
            // The main query must be built inside this block, while the names can still be found.
            AERelationalExprBuilder builder(childScope, false);
            mainQuery = builder.Build(in_node.GetChild(1));
            if (builder.IsCorrelated())
            {
                m_isCorrelated = true;
            }
        }
        // Drawn after the elements and main query are built, so a WITH nested in them takes its ID
        // before this one. By now the link is gone, and the clause can move into the node without
        // the scope still pointing at it.
        const quarn_uint32 scopeId = childScope->GetDataEngine()->GetContext()->GenerateCommonTableExprScopeID();
        m_nodePtr = Support::AutoPtr<AERelationalExpr>(
            new AECommonTableExprScope(std::move(withClause), std::move(mainQuery), scopeId));
    }
}
}
