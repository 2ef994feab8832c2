// COFilterBuilder: the CQL restriction rules of the filter passdown.  It
// knows the table's partition-key, clustering and indexed columns, decides
// for each translated clause whether it is recorded and whether it counts as
// taken, and writes the recorded clauses as one WHERE text in the shape
// Cassandra accepts.  A clause counts as taken only when the text is certain
// to apply it as written; the engine keeps every other one.
#pragma once

#include "DataEngine/Passdown/COFilterTranslator.h"

#include <map>
#include <set>
#include <vector>

namespace Quarn
{
namespace ZizedovirIROZ
{
    class COFilterBuilder
    {
    public:
        COFilterBuilder(COTable* in_table, bool in_isOrderedPartitioner, Support::ILogger* in_log);

        bool AddComparison(const COFilterComparison& in_clause);
        bool AddInPredicate(const COFilterInPredicate& in_clause, bool in_isOldServer, bool in_force);

        // The WHERE text without the word WHERE; empty when nothing applies.
        Support::quarn_string CombineFilterClausesAsUTF8(const Support::quarn_string& in_separator);

        static bool IsSolrQuery(const COFilterComparison& in_clause);
        static bool IsSolrQuery(const COFilterInPredicate& in_clause);

        void Clear();
        void ClearFilters();
        bool IsEmpty() const { return m_isEmpty; }

    private:
        using ClauseLists = std::map<Support::quarn_string, std::vector<COFilterComparison>>;

        bool AddPartitionComparison(const COFilterComparison& in_clause);
        bool AddClusteringComparison(const COFilterComparison& in_clause);
        bool AddIndexComparison(const COFilterComparison& in_clause);
        bool PartitionFilterContainsAllKeys() const;
        bool PartitionFilterContainsAllKeysExceptLast() const;
        void AppendMap(ClauseLists& io_map, const COFilterComparison& in_clause);
        Support::quarn_string ComparisonText(const COFilterComparison& in_clause) const;
        Support::quarn_string InText(const COFilterInPredicate& in_clause) const;
        Support::quarn_string Quoted(const Support::quarn_string& in_name) const;

        std::vector<Support::quarn_string> m_partitionKeys;
        std::vector<Support::quarn_string> m_clusteringKeys;
        std::vector<Support::quarn_string> m_indexedColumns;
        std::set<Support::quarn_string> m_partitionSet;
        std::set<Support::quarn_string> m_clusteringSet;
        std::set<Support::quarn_string> m_indexedSet;
        std::map<Support::quarn_string, COFilterComparison> m_partitionComparisons;
        ClauseLists m_clusteringEqualities;
        ClauseLists m_clusteringLowerBounds;
        ClauseLists m_clusteringUpperBounds;
        ClauseLists m_indexEqualities;
        std::vector<COFilterInPredicate> m_inClauses;
        // Cassandra refuses a column restricted by an IN and by any other
        // relation: the second restriction stays with the engine.
        std::set<Support::quarn_string> m_inColumns;
        bool IsRestricted(const Support::quarn_string& in_column) const;
        bool m_isEmpty = true;
        bool m_isOrderedPartitioner;
        bool m_isSearch = false;
        bool m_isLastKeyIn = false;
        bool m_isCaseSensitive;
        Support::ILogger* m_log;
    };
}
}
