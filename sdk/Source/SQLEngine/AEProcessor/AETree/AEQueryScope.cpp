// AEQueryScope: name resolution through the chain of query scopes, and the
// grouping, aggregation, sorting and naming state of one query block.
#include "SQLEngine/AETree/AEQueryScope.h"

#include <algorithm>

#include "DSI/Core/DSIConnProperties.h"
#include "SQLEngine/AETree/Value/AEColumnInfo.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Relational/AENamedRelationalExpr.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Relational/AESort.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/AEWithClause.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Core/DSIExtDataEngineProperties.h"
#include "SQLEngine/Context/DSIExtDataSource.h"
#include "Support/Exceptions/LocalizableStringVecBuilder.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        // Compared with the 16-bit value of either identifier-case property; every other value
        // counts as case-insensitive.
        constexpr quarn_uint16 IDENTIFIER_CASE_SENSITIVE = 3;

        // in_quoted picks which of two connection properties is read, so plain and quoted
        // identifiers can follow different rules. A property that is not there reads as
        // case-insensitive.
        bool HasCaseSensitivePropertySet(DSIExtDataEngineContext* in_ctx, bool in_quoted)
        {
            QUARN_ASSERT(in_ctx);
            const Support::AttributeData* value = in_ctx->GetConnectionProperty(
                in_quoted ? DSI::DSI_CONN_QUOTED_IDENTIFIER_CASE : DSI::DSI_CONN_IDENTIFIER_CASE);
            return (nullptr != value) && (IDENTIFIER_CASE_SENSITIVE == value->GetUInt16Value());
        }

        // Without the property, or with a value other than Y, repeated grouping expressions are
        // kept apart; AddGroupingExpr acts on the answer.
        bool ShouldCoalesceDuplicateGroupByExprs(DSIExtDataEngineContext* in_ctx)
        {
            QUARN_ASSERT(in_ctx);
            const Support::AttributeData* value = in_ctx->GetProperty(DSIEXT_DATAENGINE_QUERY_SCOPE);
            return (nullptr != value) && (value->GetWStringValue() == quarn_wstring(u"Y"));
        }

        // The name goes into the message's one parameter. ResolveColumn relies on this never
        // returning: both overloads carry on after the call as if a column or relation had been
        // found.
        [[noreturn]] void ThrowColumnError(QRSqlErrorType in_error, const AEQColumnName& in_name)
        {
            QR_THROW(QRSqlErrorException(
                in_error, Support::LocalizableStringVecBuilder(1).AddParameter(AEUtils::GetQColString(in_name)).GetParameters()));
        }
    }

    // Such a scope has no data engine, so GetDataEngine asserts on it until one is set.
    AEQueryScope::AEQueryScope()
        : m_isIdentifierCaseSensitive(false),
          m_isQuotedIdentifierCaseSensitive(false),
          m_dataEngine(nullptr),
          // A scope outside a statement builds no particular clause.
          m_currentClause(AE_QS_NONE),
          m_symbols(false, false),
          m_coalesceGroupByExprs(true),
          m_canNameUnnamedExprs(true)
    {
    }

    AEQueryScope::AEQueryScope(DSIExtDataSource* in_dataEngine, bool in_identifierCase, bool in_quotedIdentifierCase,
                               bool in_coalesce, bool in_canName)
        : m_isIdentifierCaseSensitive(in_identifierCase),
          m_isQuotedIdentifierCaseSensitive(in_quotedIdentifierCase),
          m_dataEngine(in_dataEngine),
          m_symbols(in_identifierCase, in_quotedIdentifierCase),
          m_coalesceGroupByExprs(in_coalesce),
          m_canNameUnnamedExprs(in_canName)
    {
    }

    // The copy takes over what name resolution needs, the parent and the expression-name counter
    // included. It does not take the grouping and aggregate information, the registered proxy
    // columns, the sub-query column references or the sort state. Proxies name the scope they were
    // made for, and UpdateProxyColumns asserts that this is the scope holding them, so copying the
    // list would break that rule.
    AEQueryScope::AEQueryScope(const AEQueryScope& in_other)
        : Support::UnsafeSharedObject(),
          m_isIdentifierCaseSensitive(in_other.m_isIdentifierCaseSensitive),
          m_isQuotedIdentifierCaseSensitive(in_other.m_isQuotedIdentifierCaseSensitive),
          m_dataEngine(in_other.m_dataEngine),
          m_parent(in_other.m_parent),
          m_tableOpenType(in_other.m_tableOpenType),
          m_currentJoin(in_other.m_currentJoin),
          m_withClause(in_other.m_withClause),
          m_currentClause(in_other.m_currentClause),
          m_symbols(in_other.m_symbols),
          m_sortKeysInSelectListOnly(in_other.m_sortKeysInSelectListOnly),
          m_rowsTestedForExistenceOnly(in_other.m_rowsTestedForExistenceOnly),
          m_exprNameCounter(in_other.m_exprNameCounter),
          m_isCorrelated(in_other.m_isCorrelated),
          m_coalesceGroupByExprs(in_other.m_coalesceGroupByExprs),
          m_canNameUnnamedExprs(in_other.m_canNameUnnamedExprs)
    {
    }

    AEQueryScope::~AEQueryScope() = default;

    // The connection and engine properties are read once here. Child scopes copy the results from
    // their parent instead of asking again, so nested blocks follow the same case and coalescing
    // rules as the outermost one.
    Support::SharedPtr<AEQueryScope> AEQueryScope::MakeTopLevelScope(DSIExtDataSource* in_dataEngine)
    {
        QUARN_ASSERT(in_dataEngine);
        Support::SharedPtr<DSIExtDataEngineContext> context = in_dataEngine->GetContext();
        return Support::SharedPtr<AEQueryScope>(new AEQueryScope(in_dataEngine,
                                                                 HasCaseSensitivePropertySet(context.Get(), false),
                                                                 HasCaseSensitivePropertySet(context.Get(), true),
                                                                 ShouldCoalesceDuplicateGroupByExprs(context.Get()),
                                                                 true));
    }

    Support::SharedPtr<AEQueryScope> AEQueryScope::MakeChildScope(const Support::SharedPtr<AEQueryScope>& in_parent)
    {
        QUARN_ASSERT(!in_parent.IsNull());
        Support::SharedPtr<AEQueryScope> child(new AEQueryScope(in_parent->m_dataEngine,
                                                                in_parent->m_isIdentifierCaseSensitive,
                                                                in_parent->m_isQuotedIdentifierCaseSensitive,
                                                                in_parent->m_coalesceGroupByExprs,
                                                                in_parent->m_canNameUnnamedExprs));
        // The constructor takes no parent, so the link is made here. The child holds a shared
        // pointer to its parent, which therefore lives at least as long as the child.
        child->m_parent = in_parent;
        return child;
    }

    void AEQueryScope::AddTable(AENamedRelationalExpr* in_table)
    {
        m_symbols.AddTable(in_table);
    }

    // Looks in this block alone; false tells ResolveColumn to consider the parent. The clause
    // being built decides where to look, so m_currentClause and m_currentJoin must be up to date
    // before any name is resolved.
    bool AEQueryScope::FindInScope(const AEQColumnName& in_name, AEColumnInfo& io_colInfo)
    {
        if (AE_QS_FROM == m_currentClause)
        {
            // Only an ON condition sees columns while the FROM clause is built,
            // and only those of its join.
            return (nullptr != m_currentJoin) &&
                   m_currentJoin->FindQColumn(in_name, m_isIdentifierCaseSensitive, m_isQuotedIdentifierCaseSensitive,
                                              io_colInfo);
        }
        return m_symbols.FindUniqueColumn(in_name, io_colInfo);
    }

    // Called after a name was not found in this block. True promises that m_parent is not null;
    // false ends the search.
    bool AEQueryScope::ShouldSearchParent() const
    {
        // A block's own GROUP BY may name only its own columns, so the search stops there even
        // when an enclosing block has the name.
        if (m_parent.IsNull() || (AE_QS_GROUP_BY == m_currentClause))
        {
            return false;
        }
        // A sub-query inside the parent's GROUP BY may not reach outwards. Since this is asked
        // only after a miss, a sub-query there that finds all its names in its own tables does not
        // raise this error.
        if (AE_QS_GROUP_BY == m_parent->m_currentClause)
        {
            QR_THROW(QRSqlErrorException(QR_ERR_AGGR_FN_AND_SQ_IN_GROUP_BY));
        }
        return true;
    }

    // Walks from this block outwards and stops at the first that has the name, so an inner column
    // hides an outer one. A normal return means the column was found, and out_colInfo then also
    // holds the owning scope and whether the reference is an outer one.
    void AEQueryScope::ResolveColumn(const AEQColumnName& in_name, AEColumnInfo& out_colInfo)
    {
        AEQueryScope* scope = this;
        while (true)
        {
            if (scope->FindInScope(in_name, out_colInfo))
            {
                break;
            }
            if (!scope->ShouldSearchParent())
            {
                // No block has the name: a table of one that left out a
                // column of that name says why instead.
                for (AEQueryScope* searched = this; nullptr != searched; searched = searched->m_parent.Get())
                {
                    searched->m_symbols.RefuseLeftOutColumn(in_name);
                    // The search may have ended before the outermost block, for instance at a
                    // GROUP BY; blocks beyond that point were never searched and must not
                    // contribute an error.
                    if (searched == scope)
                    {
                        break;
                    }
                }
                // A name with a table qualifier gets an error of its own, since the qualifier may
                // be what is wrong.
                ThrowColumnError((0 < in_name.m_table.GetLength()) ? QR_ERR_MULTI_PART_COL_NOT_BOUND
                                                                    : QR_ERR_COLUMN_NOT_FOUND,
                                 in_name);
            }
            // ShouldSearchParent returned true, so the parent is not null.
            scope = scope->m_parent.Get();
        }
        out_colInfo.SetQueryScope(scope);
        QUARN_ASSERT(out_colInfo.IsValid());
        // Every block between the reference and the owner depends on the owner's current row. For
        // a name used two levels down and found in the outermost block, the inner and the middle
        // scope are marked and the outermost is not. When the name is found at once, the loop does
        // nothing.
        for (AEQueryScope* passed = this; passed != scope; passed = passed->m_parent.Get())
        {
            passed->m_isCorrelated = true;
        }
        out_colInfo.SetColumnRefFlag(scope != this);
    }

    AEColumnInfo AEQueryScope::ResolveColumn(const AEQColumnName& in_name)
    {
        // A column information always names a relation: it starts with any
        // relation in view, which the resolution replaces.
        AENamedRelationalExpr* any = nullptr;
        // This walk ignores the limits of ShouldSearchParent because the relation is only a
        // placeholder. A scope's join is tried when it has no registered tables, as FindInScope
        // can resolve through the join alone while FROM is built.
        for (AEQueryScope* scope = this; (nullptr == any) && (nullptr != scope); scope = scope->m_parent.Get())
        {
            if (!scope->m_symbols.GetTables().empty())
            {
                any = scope->m_symbols.GetTables().front();
            }
            else if (nullptr != scope->m_currentJoin)
            {
                AETreeWalker walker(scope->m_currentJoin);
                while ((nullptr == any) && walker.HasMore())
                {
                    AENode* node = walker.GetNext();
                    if (node->IsRelationalExpr() && node->GetAsRelationalExpr()->IsNamedRelationalExpr())
                    {
                        any = node->GetAsRelationalExpr()->GetAsNamedRelationalExpr();
                    }
                }
            }
        }
        // With no relation in any scope the name cannot be resolved, so the error is the one the
        // real search would end in.
        if (nullptr == any)
        {
            ThrowColumnError((0 < in_name.m_table.GetLength()) ? QR_ERR_MULTI_PART_COL_NOT_BOUND : QR_ERR_COLUMN_NOT_FOUND,
                             in_name);
        }
        AEColumnInfo info(any, QR_INVALID_COLUMN_NUMBER);
        ResolveColumn(in_name, info);
        return info;
    }

    // Serves an unqualified star: the range covers the tables of this block and none of its
    // parents'.
    AEColumnIterator AEQueryScope::GetColumns()
    {
        if (m_symbols.Begin() == m_symbols.End())
        {
            // SELECT * of a block without FROM: nothing to expand.
            QR_THROW(QRSqlEngineException(Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION,
                                          quarn_wstring(u"SelectStarWithoutTable")));
        }
        return AEColumnIterator(m_symbols.Begin(), m_symbols.End());
    }

    // Serves a qualified star such as t.*. The qualifier has to match exactly one table of this
    // block; enclosing blocks are not searched.
    AEColumnIterator AEQueryScope::GetColumns(const AEQColumnName& in_qualifier)
    {
        AETableSymbols::TableList::const_iterator match = m_symbols.End();
        for (auto it = m_symbols.Begin(); it != m_symbols.End(); ++it)
        {
            if ((*it)->MatchName(in_qualifier, m_isIdentifierCaseSensitive, m_isQuotedIdentifierCaseSensitive))
            {
                // The loop goes on after the first match so that a second one is noticed; that is
                // raised as a logic error, not as an error in the user's SQL.
                if (m_symbols.End() != match)
                {
                    QR_THROW_LOGIC_ERROR();
                }
                match = it;
            }
        }
        if (m_symbols.End() == match)
        {
            QR_THROW(QRSqlErrorException(
                QR_ERR_INVALID_COL_PREFIX,
                Support::LocalizableStringVecBuilder(1).AddParameter(AEUtils::GetQTableString(in_qualifier)).GetParameters()));
        }
        // A half-open range that holds just the matched table.
        return AEColumnIterator(match, match + 1);
    }

    // The nearest WITH clause that knows the name wins, so an inner definition hides an outer one.
    // Unlike column lookup, this walk is not stopped by a GROUP BY. A default-constructed result
    // stands for a name that no scope defines.
    AECteResolution AEQueryScope::ResolveCommonTableExpression(const quarn_wstring& in_name, bool in_caseSensitive)
    {
        for (AEQueryScope* scope = this; nullptr != scope; scope = scope->m_parent.Get())
        {
            if (nullptr == scope->m_withClause)
            {
                continue;
            }
            std::optional<AEWithClause::CTERef> found =
                scope->m_withClause->ResolveCommonTableExpression(in_name, in_caseSensitive);
            if (found)
            {
                AECteResolution result;
                result.m_found = true;
                result.m_withClause = found->m_withClause;
                result.m_index = found->m_index;
                return result;
            }
        }
        return AECteResolution();
    }

    DSIExtDataSource* AEQueryScope::GetDataEngine() const
    {
        QUARN_ASSERT(m_dataEngine);
        return m_dataEngine;
    }

    // Records the aggregate for this block and returns a proxy that stands for it in the
    // expression tree. An aggregate must not arrive while GROUP BY is being built;
    // AESemantics::CheckAggrFnColRefs is the check that raises a user error for that.
    Support::SharedPtr<AEProxyColumn> AEQueryScope::AddAggrFunction(Support::SharedPtr<AEValueExpr> in_aggrFn)
    {
        QUARN_ASSERT(!in_aggrFn.IsNull());
        QUARN_ASSERT(AE_QS_GROUP_BY != m_currentClause);
        Support::SharedPtr<AEValueExpr> entry;
        const quarn_uint16 position = m_querySpecInfo.AddAggrFunctionIfNotFound(std::move(in_aggrFn), m_currentClause, entry);
        // The proxy is built on entry, which the call above filled in, because in_aggrFn has been
        // moved from. Its relation is supplied later by UpdateProxyColumns, which reaches it only
        // because it is registered here.
        Support::SharedPtr<AEProxyColumn> proxy(new AEProxyColumn(entry, this, nullptr, position));
        RegisterProxyColumn(proxy.Get());
        return proxy;
    }

    // Returns null when coalescing is on and the expression is already grouped by, so callers must
    // expect it. For GROUP BY a, a the first call returns a proxy and the second null; with
    // coalescing off, both are added and both get a proxy.
    Support::SharedPtr<AEProxyColumn> AEQueryScope::AddGroupingExpr(Support::SharedPtr<AEValueExpr> in_grpExpr)
    {
        QUARN_ASSERT(!in_grpExpr.IsNull());
        QUARN_ASSERT((AE_QS_GROUP_BY == m_currentClause) || (AE_QS_PIVOT == m_currentClause));
        if (m_coalesceGroupByExprs)
        {
            quarn_uint16 position = QR_INVALID_COLUMN_NUMBER;
            Support::SharedPtr<AEValueExpr> entry;
            if (m_querySpecInfo.FindGroupingExpr(in_grpExpr.Get(), position, entry))
            {
                return Support::SharedPtr<AEProxyColumn>();
            }
        }
        const quarn_uint16 position = m_querySpecInfo.AddGroupingExpr(in_grpExpr);
        Support::SharedPtr<AEProxyColumn> proxy(new AEProxyColumn(in_grpExpr, this, nullptr, position));
        RegisterProxyColumn(proxy.Get());
        return proxy;
    }

    // Adds nothing to the grouping list: null means that the block does not group by the
    // expression. Each successful call makes a new proxy, so several proxies can share one
    // position.
    Support::SharedPtr<AEProxyColumn> AEQueryScope::ProxyGroupingExpr(AEValueExpr* in_expr)
    {
        QUARN_ASSERT(in_expr);
        quarn_uint16 position = QR_INVALID_COLUMN_NUMBER;
        Support::SharedPtr<AEValueExpr> entry;
        if (!m_querySpecInfo.FindGroupingExpr(in_expr, position, entry))
        {
            return Support::SharedPtr<AEProxyColumn>();
        }
        QUARN_ASSERT((QR_INVALID_COLUMN_NUMBER != position) && !entry.IsNull());
        Support::SharedPtr<AEProxyColumn> proxy(new AEProxyColumn(entry, this, nullptr, position));
        RegisterProxyColumn(proxy.Get());
        return proxy;
    }

    // Keeps the list and the map in step: the map holds each proxy's index in the list. Both store
    // plain pointers and own nothing, so a proxy has to be unregistered before it is destroyed, or
    // UpdateProxyColumns would reach a dead object.
    void AEQueryScope::RegisterProxyColumn(AEProxyColumn* in_proxyColumn)
    {
        QUARN_ASSERT(in_proxyColumn);
        // The size before the push is the index the proxy is about to get.
        const bool added = m_proxyPositions.emplace(in_proxyColumn, m_proxyColumns.size()).second;
        QUARN_ASSERT(added && "a proxy column registered twice");
        if (added)
        {
            m_proxyColumns.push_back(in_proxyColumn);
        }
    }

    void AEQueryScope::UnregisterProxyColumn(AEProxyColumn* in_proxyColumn)
    {
        // Found by its position and replaced by the last: a block of many
        // grouping items drops its proxies in time in proportion to them.
        auto found = m_proxyPositions.find(in_proxyColumn);
        // A proxy that is not registered is ignored, so a repeated call does no harm.
        if (m_proxyPositions.end() == found)
        {
            return;
        }
        const size_t position = found->second;
        m_proxyPositions.erase(found);
        AEProxyColumn* last = m_proxyColumns.back();
        m_proxyColumns.pop_back();
        // With proxies a, b, c and a removed, c is popped, written to index 0 and its map entry
        // set to 0, leaving c, b. If the removed proxy was itself the last, the pop was enough,
        // and writing back would index past the end. The list therefore does not keep the order of
        // registration.
        if (last != in_proxyColumn)
        {
            m_proxyColumns[position] = last;
            m_proxyPositions[last] = position;
        }
    }

    // Points every registered proxy at the relation that will produce its value. Proxies
    // registered after this call are not covered by it.
    void AEQueryScope::UpdateProxyColumns(AERelationalExpr* in_relExpr)
    {
        QUARN_ASSERT(in_relExpr);
        for (AEProxyColumn* proxy : m_proxyColumns)
        {
            QUARN_ASSERT(this == proxy->GetQueryScopeResolved());
            QUARN_ASSERT(QR_INVALID_COLUMN_NUMBER != proxy->GetColumnNum());
            proxy->SetRelationalExpr(in_relExpr);
        }
    }

    void AEQueryScope::RegisterSelListSubQueryColRef(AEColumn* in_column)
    {
        QUARN_ASSERT(in_column);
        m_selListSubQueryColRefs.push_back(in_column);
    }

    // A later call replaces the list set before, unlike SetSortSpec, which refuses a second one.
    void AEQueryScope::SetPtSortSpecList(PSNonTerminalParseNode* in_sortSpecList)
    {
        if (nullptr == in_sortSpecList)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_ptSortSpecList = in_sortSpecList;
    }

    // Takes ownership. A specification already held must be collected with TakeSortSpec before
    // another can be set, so none is dropped unnoticed.
    void AEQueryScope::SetSortSpec(Support::AutoPtr<std::vector<AESortSpec>> in_sortSpec)
    {
        if (in_sortSpec.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        if (!m_sortSpec.IsNull())
        {
            QR_THROW_INVALID_OPERATION("SetSortSpec");
        }
        m_sortSpec = std::move(in_sortSpec);
    }

    // Passes ownership to the caller; calling it with nothing set is an invalid operation, not an
    // empty result.
    Support::AutoPtr<std::vector<AESortSpec>> AEQueryScope::TakeSortSpec()
    {
        if (m_sortSpec.IsNull())
        {
            QR_THROW_INVALID_OPERATION("TakeSortSpec");
        }
        return std::move(m_sortSpec);
    }

    // With the counter at 4 this returns EXPR_4 and leaves 5. Each scope counts for itself, so
    // names from different blocks can be equal, while a copied scope carries on from the number
    // its source had reached.
    quarn_wstring AEQueryScope::GenerateExprName()
    {
        quarn_wstring name(u"EXPR_");
        name += Support::NumberConverter::ConvertUInt16ToWString(m_exprNameCounter++);
        return name;
    }
}
}
