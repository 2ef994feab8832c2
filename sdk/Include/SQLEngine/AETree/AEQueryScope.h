// AEQueryScope: the name-resolution context of one query block: the tables of
// its FROM clause, the clause being built, the grouping and aggregate entries,
// the sort keys, the proxy columns it made and its enclosing scope.
// A name not found in a scope is looked up in the enclosing ones, and every
// scope the search passed through becomes correlated.
#pragma once

#include "SQLEngine/AETree/AEQueryScopeClause.h"
#include "SQLEngine/AETree/AETableSymbols.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/ThreadSafeSharedObject.h"

#include <unordered_map>
#include <vector>

namespace Quarn
{
namespace SQLEngine
{
    class AEColumn;
    class AEJoin;
    class AEProxyColumn;
    class AERelationalExpr;
    class AEWithClause;
    class DSIExtDataSource;
    class PSNonTerminalParseNode;
    struct AESortSpec;

    /// What a search for a common table expression found.
    struct AECteResolution
    {
        bool m_found = false;
        AEWithClause* m_withClause = nullptr;
        quarn_uint32 m_index = 0;
    };

    class AEQueryScope : public Support::UnsafeSharedObject
    {
    public:
        /// A scope without a data engine, case-insensitive: the scope of nodes
        /// built outside a statement.
        AEQueryScope();

        /// A new scope that sees the same tables, flags and parent as
        /// in_other has now; later tables of either stay its own.
        AEQueryScope(const AEQueryScope& in_other);

        AEQueryScope& operator=(const AEQueryScope&) = delete;

        static Support::SharedPtr<AEQueryScope> MakeTopLevelScope(DSIExtDataSource* in_dataEngine);
        static Support::SharedPtr<AEQueryScope> MakeChildScope(const Support::SharedPtr<AEQueryScope>& in_parent);

        // Tables and columns.
        void AddTable(AENamedRelationalExpr* in_table);

        /// Resolves the name in this scope and then outwards; raises
        /// "ColumnNotFound" or "MultiPartColNameNotBound" when no scope has it.
        void ResolveColumn(const AEQColumnName& in_name, AEColumnInfo& out_colInfo);

        /// The same, into a new column information.
        AEColumnInfo ResolveColumn(const AEQColumnName& in_name);

        /// Every column of every table, in the order the tables were added.
        AEColumnIterator GetColumns();

        /// The columns of the one table the qualifier names ("InvalidColumnPrefix").
        AEColumnIterator GetColumns(const AEQColumnName& in_qualifier);

        /// Searches the WITH clauses of this scope and then the enclosing ones.
        AECteResolution ResolveCommonTableExpression(const quarn_wstring& in_name, bool in_caseSensitive);

        DSIExtDataSource* GetDataEngine() const;
        bool IsIdentifierCaseSensitive() const { return m_isIdentifierCaseSensitive; }
        bool IsQuotedIdentifierCaseSensitive() const { return m_isQuotedIdentifierCaseSensitive; }
        bool HasNoParent() const { return m_parent.IsNull(); }
        const Support::SharedPtr<AEQueryScope>& GetParent() const { return m_parent; }
        const AETableSymbols& GetSymbols() const { return m_symbols; }

        AEJoin* GetCurrentJoin() const { return m_currentJoin; }
        void SetCurrentJoin(AEJoin* in_join) { m_currentJoin = in_join; }
        AEWithClause* GetWithClause() const { return m_withClause; }
        void SetWithClause(AEWithClause* in_withClause) { m_withClause = in_withClause; }

        // Clause, grouping and aggregation.
        AEQueryScopeClause GetCurrentClause() const { return m_currentClause; }
        void SetCurrentClause(AEQueryScopeClause in_clause) { m_currentClause = in_clause; }

        Support::SharedPtr<AEProxyColumn> AddAggrFunction(Support::SharedPtr<AEValueExpr> in_aggrFn);
        /// Null when an equivalent grouping expression was merged.
        Support::SharedPtr<AEProxyColumn> AddGroupingExpr(Support::SharedPtr<AEValueExpr> in_grpExpr);
        /// Null when the expression is not a grouping expression.
        Support::SharedPtr<AEProxyColumn> ProxyGroupingExpr(AEValueExpr* in_expr);

        void RegisterProxyColumn(AEProxyColumn* in_proxyColumn);
        /// A proxy column that goes away leaves the list (its destructor calls this).
        void UnregisterProxyColumn(AEProxyColumn* in_proxyColumn);
        const std::vector<AEProxyColumn*>& GetProxyColumns() const { return m_proxyColumns; }
        /// Makes every proxy column this scope registered refer to in_relExpr,
        /// the node that now produces their values. Each proxy must have been
        /// resolved in this scope and carry a valid column number.
        void UpdateProxyColumns(AERelationalExpr* in_relExpr);
        void RegisterSelListSubQueryColRef(AEColumn* in_column);
        const std::vector<AEColumn*>& GetSelListSubQueryColRefs() const { return m_selListSubQueryColRefs; }

        bool HasAggregation() const { return m_querySpecInfo.HasAggregation(); }
        Support::SharedPtr<AEValueList> TakeAggrList() { return m_querySpecInfo.TakeAggrList(); }
        /// Forgets the grouping and aggregate expressions collected for a
        /// query that is refused: their columns hold this scope, so left
        /// here they and the scope would keep each other alive.
        void DropAggrList() noexcept { m_querySpecInfo.DropAggrList(); }
        void SetHasDistinct(bool in_flag) { m_querySpecInfo.SetHasDistinct(in_flag); }
        bool HasDistinct() const { return m_querySpecInfo.HasDistinct(); }
        void SetHasOrderBy(bool in_flag) { m_querySpecInfo.SetHasOrderBy(in_flag); }
        bool HasOrderBy() const { return m_querySpecInfo.HasOrderBy(); }
        void SetNumSelectListColumns(quarn_uint16 in_count) { m_querySpecInfo.SetNumSelectListColumns(in_count); }
        quarn_uint16 GetNumSelectListColumns() const { return m_querySpecInfo.GetNumSelectListColumns(); }
        void SetNeedsExtraProjection() { m_querySpecInfo.SetNeedsExtraProjection(); }
        bool NeedsExtraProjection() const { return m_querySpecInfo.NeedsExtraProjection(); }
        AEQuerySpecInfo& GetQuerySpecInfo() { return m_querySpecInfo; }

        // Sorting.
        void SetPtSortSpecList(PSNonTerminalParseNode* in_sortSpecList);
        PSNonTerminalParseNode* GetPtSortSpecList() const { return m_ptSortSpecList; }
        void SetSortSpec(Support::AutoPtr<std::vector<AESortSpec>> in_sortSpec);
        Support::AutoPtr<std::vector<AESortSpec>> TakeSortSpec();
        bool HasSortSpec() const { return !m_sortSpec.IsNull(); }
        void SetSortKeysInSelectListOnly(bool in_flag) { m_sortKeysInSelectListOnly = in_flag; }
        bool GetSortKeysInSelectListOnly() const { return m_sortKeysInSelectListOnly; }

        /// The block's rows are only tested for existence (the query of an
        /// EXISTS): what its select list holds does not change the answer.
        void SetRowsTestedForExistenceOnly() { m_rowsTestedForExistenceOnly = true; }
        bool AreRowsTestedForExistenceOnly() const { return m_rowsTestedForExistenceOnly; }

        // Naming and flags.
        /// "EXPR_1", "EXPR_2", ... counted per scope.
        quarn_wstring GenerateExprName();
        bool CanNameUnnamedExprs() const { return m_canNameUnnamedExprs; }
        void SetCanNameUnnamedExprs(bool in_flag) { m_canNameUnnamedExprs = in_flag; }
        void SetTableOpenType(quarn_int32 in_openType) { m_tableOpenType = in_openType; }
        quarn_int32 GetTableOpenType() const { return m_tableOpenType; }
        bool IsCorrelated() const { return m_isCorrelated; }
        bool ShouldCoalesceGroupByExprs() const { return m_coalesceGroupByExprs; }

    protected:
        ~AEQueryScope() override;

    private:
        AEQueryScope(DSIExtDataSource* in_dataEngine, bool in_identifierCase, bool in_quotedIdentifierCase,
                     bool in_coalesce, bool in_canName);

        /// Looks the name up in this scope alone.
        bool FindInScope(const AEQColumnName& in_name, AEColumnInfo& io_colInfo);

        /// Whether the search goes on in the parent; "AggrFnAndSubQueryInGroupBy"
        /// when the parent is building its GROUP BY.
        bool ShouldSearchParent() const;

        bool m_isIdentifierCaseSensitive;
        bool m_isQuotedIdentifierCaseSensitive;
        DSIExtDataSource* m_dataEngine;
        Support::SharedPtr<AEQueryScope> m_parent;
        quarn_int32 m_tableOpenType = 0;
        AEJoin* m_currentJoin = nullptr;
        AEWithClause* m_withClause = nullptr;
        AEQueryScopeClause m_currentClause = AE_QS_FROM;
        AETableSymbols m_symbols;
        AEQuerySpecInfo m_querySpecInfo;
        PSNonTerminalParseNode* m_ptSortSpecList = nullptr;
        Support::AutoPtr<std::vector<AESortSpec>> m_sortSpec;
        bool m_sortKeysInSelectListOnly = false;
        bool m_rowsTestedForExistenceOnly = false;
        /// In no order: UpdateProxyColumns binds each alike.
        std::vector<AEProxyColumn*> m_proxyColumns;
        /// Each proxy's place in m_proxyColumns.
        std::unordered_map<AEProxyColumn*, size_t> m_proxyPositions;
        std::vector<AEColumn*> m_selListSubQueryColRefs;
        quarn_uint16 m_exprNameCounter = 1;
        bool m_isCorrelated = false;
        bool m_coalesceGroupByExprs;
        bool m_canNameUnnamedExprs;
    };
}
}
