// The symbol table of one query block (the tables its FROM clause brings into
// view, with unique names), the walk over the columns of a range of them, and
// the grouping and aggregate entries a SELECT collects.
#pragma once

#include "SQLEngine/AETree/AEQueryScopeClause.h"
#include "SQLEngine/AETree/AEQColumnName.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/ThreadSafeSharedObject.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace Quarn
{
namespace SQLEngine
{
    class AEColumnInfo;
    class AENamedRelationalExpr;
    class AEValueExpr;

    class AETableSymbols
    {
    public:
        using TableList = std::vector<AENamedRelationalExpr*>;

        AETableSymbols(bool in_isIdentifierCaseSensitive, bool in_isQuotedIdentifierCaseSensitive);

        /// Adds a table whose name no table of the block has and whose columns
        /// all have names; "TableOrCorNameNotUnique", "NoColumnNameSpecified".
        /// A refused table leaves the list as it was.
        void AddTable(AENamedRelationalExpr* in_table);

        /// Finds the column among the tables; false when no table has it.
        /// "NonUniqueColRef" for an unqualified name of several tables,
        /// "MultiPartColNameNotBound" for a schema or catalog without a table
        /// and for a qualified table that lacks the column.
        bool FindUniqueColumn(const AEQColumnName& in_name, AEColumnInfo& io_columnInfo);

        /// For a name no table has: each data source table the name may
        /// stand for (of its qualifier, or any) that left a column of that
        /// name out throws its refusal (DSIExtResultSet::RefuseLeftOutColumn).
        void RefuseLeftOutColumn(const AEQColumnName& in_name) const;

        TableList::const_iterator Begin() const { return m_tables.begin(); }
        TableList::const_iterator End() const { return m_tables.end(); }
        const TableList& GetTables() const { return m_tables; }

    private:
        /// The columns of a wide table by name, built when the table is added.
        struct ColumnNameIndex;

        /// The one column of the table with the name, as the table's own
        /// lookup finds it: false for none, "NonUniqueColRef" for several.
        static bool FindColumnOf(AENamedRelationalExpr* in_table, const ColumnNameIndex* in_index,
                                 const quarn_wstring& in_name, bool in_caseSensitive, quarn_uint16& io_index);

        TableList m_tables;
        /// Beside each table its index, or none for a table of few columns:
        /// the columns of a select list of n references to a table of n
        /// columns are each found among the few of its name, not among all.
        std::vector<std::shared_ptr<const ColumnNameIndex>> m_columnIndexes;
        bool m_isIdentifierCaseSensitive;
        bool m_isQuotedIdentifierCaseSensitive;
    };

    class AEColumnIterator
    {
    public:
        /// "InvalidArgument" for an empty range.
        AEColumnIterator(AETableSymbols::TableList::const_iterator in_begin,
                         AETableSymbols::TableList::const_iterator in_end);

        bool HasMore() const { return m_current != m_end; }

        /// The next column, table by table; "InvalidOperation" past the end.
        AEColumnInfo Next();

    private:
        AETableSymbols::TableList::const_iterator m_current;
        AETableSymbols::TableList::const_iterator m_end;
        quarn_uint16 m_curColIndex = 0;
    };

    class AEQuerySpecInfo
    {
    public:
        AEQuerySpecInfo();

        /// Appends a grouping expression; its column number.
        quarn_uint16 AddGroupingExpr(Support::SharedPtr<AEValueExpr> in_grpExpr);

        /// The entry of an equivalent aggregate function collected before, or
        /// the function appended; the entry's column number.
        quarn_uint16 AddAggrFunctionIfNotFound(Support::SharedPtr<AEValueExpr> in_aggrFn,
                                               AEQueryScopeClause in_clause,
                                               Support::SharedPtr<AEValueExpr>& out_entry);

        /// The first entry in [in_startPos, in_endPos) equivalent to in_valExpr.
        bool FindInAggrList(AEValueExpr* in_valExpr, quarn_uint16 in_startPos, quarn_uint16 in_endPos,
                            quarn_uint16& out_colNum, Support::SharedPtr<AEValueExpr>& out_entry);

        /// The first grouping entry equivalent to in_valExpr.
        bool FindGroupingExpr(AEValueExpr* in_valExpr, quarn_uint16& out_colNum, Support::SharedPtr<AEValueExpr>& out_entry);

        /// The aggregation list, once; "InvalidOperation" the second time.
        Support::SharedPtr<AEValueList> TakeAggrList();
        void DropAggrList() noexcept
        {
            m_aggrList = Support::SharedPtr<AEValueList>();
            m_entriesByHash.clear();
        }
        bool HasAggregation() const;
        quarn_uint16 GetGroupingCount() const { return m_groupingCount; }

        void SetHasDistinct(bool in_hasDistinct);
        bool HasDistinct() const { return m_hasDistinct; }
        void SetHasOrderBy(bool in_hasOrderBy);
        bool HasOrderBy() const { return m_hasOrderBy; }
        void SetNumSelectListColumns(quarn_uint16 in_count) { m_numSelectListColumns = in_count; }
        quarn_uint16 GetNumSelectListColumns() const { return m_numSelectListColumns; }
        void SetNeedsExtraProjection() { m_needsExtraProjection = true; }
        bool NeedsExtraProjection() const { return m_needsExtraProjection; }

    private:
        /// The position the next entry gets; "MaxColumnsInGroupByExceeded"
        /// when the list is full.
        quarn_uint16 NextPosition() const;

        /// Appends the entry and indexes it by its equivalence hash.
        void AddEntry(Support::SharedPtr<AEValueExpr> in_entry, quarn_uint16 in_position);

        Support::SharedPtr<AEValueList> m_aggrList;
        /// The positions of the entries (grouping expressions and aggregate
        /// functions) by their equivalence hash, each list in ascending
        /// order: a long GROUP BY list or select list of aggregates looks
        /// each new item up among the few of its hash, not among every item
        /// before.
        std::unordered_map<quarn_uint64, std::vector<quarn_uint16>> m_entriesByHash;
        AEQueryScopeClause m_lastClause;
        quarn_uint16 m_groupingCount = 0;
        quarn_uint16 m_numSelectListColumns = 0;
        bool m_hasDistinct = false;
        bool m_hasOrderBy = false;
        bool m_needsExtraProjection = false;
    };
}
}
