// The WHERE rules of the filter passdown: comparisons on partition-key,
// clustering and indexed columns and IN lists recorded or refused by
// Cassandra's restriction rules, and the recorded clauses written as CQL.
#include "DataEngine/Passdown/COFilterBuilder.h"

#include "Core/DSI/COError.h"
#include "Core/Client/CassandraClient.h"
#include "DataEngine/COTable.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging/QuarnLog.h"
#include <set>

namespace Quarn
{
namespace ZizedovirIROZ
{
    namespace
    {
        constexpr const char* BUILDER_NS = "Quarn::ZizedovirIROZ";
        constexpr const char* BUILDER_CLASS = "COFilterBuilder";
        // Both IsSolrQuery overloads compare against this name exactly, case included.
        const char* const BUILDER_SEARCH_COLUMN = "solr_query";

        // Takes a message key, not finished text. Being noreturn, it lets callers go on without a
        // return after the call.
        [[noreturn]] void BuilderError(const char16_t* in_key)
        {
            throw Support::ErrorException(Support::DIAG_GENERAL_ERROR, CO_MESSAGE_COMPONENT,
                                          Support::quarn_wstring(in_key));
        }

        // Puts the separator between pieces only, never before the first. An empty piece would
        // still get its separator and leave a dangling AND, so callers must pass real clauses.
        void AppendWithSeparator(Support::quarn_string& io_text, const Support::quarn_string& in_piece,
                                 const Support::quarn_string& in_separator)
        {
            if (!io_text.empty())
            {
                io_text += in_separator;
            }
            io_text += in_piece;
        }
    }

    // Reads the keys and indexes once and does not keep the table pointer, so a later change of
    // the table's schema is not seen by this builder.
    COFilterBuilder::COFilterBuilder(COTable* in_table, bool in_isOrderedPartitioner, Support::ILogger* in_log)
        : m_isOrderedPartitioner(in_isOrderedPartitioner),
          m_isCaseSensitive(in_table->IsCaseSensitive()),
          m_log(in_log)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, BUILDER_NS, BUILDER_CLASS, "COFilterBuilder");
        in_table->GetPrimaryKeys(m_partitionKeys, m_clusteringKeys);
        // The vectors keep the key order, which the clustering walk and the last-key test depend
        // on; the sets only answer whether a column belongs to a kind.
        m_partitionSet.insert(m_partitionKeys.begin(), m_partitionKeys.end());
        m_clusteringSet.insert(m_clusteringKeys.begin(), m_clusteringKeys.end());
        std::map<Support::quarn_wstring, Support::quarn_wstring> indexes;
        in_table->GetIndexes(indexes);
        for (const auto& [column, index] : indexes)
        {
            (void)index;
            const Support::quarn_string name = column.GetAsAnsiString(Support::ENC_UTF8);
            if (m_indexedSet.insert(name).second)
            {
                m_indexedColumns.push_back(name);
            }
        }
    }

    bool COFilterBuilder::IsSolrQuery(const COFilterComparison& in_clause)
    {
        return BUILDER_SEARCH_COLUMN == in_clause.m_column;
    }

    bool COFilterBuilder::IsSolrQuery(const COFilterInPredicate& in_clause)
    {
        for (const Support::quarn_string& column : in_clause.m_columns)
        {
            if (BUILDER_SEARCH_COLUMN == column)
            {
                return true;
            }
        }
        return false;
    }

    // True means the engine may drop the clause. False does not mean it was ignored: it may have
    // been recorded to narrow what Cassandra returns while the engine still checks it. The kinds
    // are tried in a fixed order, so an indexed clustering column follows the clustering rules.
    bool COFilterBuilder::AddComparison(const COFilterComparison& in_clause)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, BUILDER_NS, BUILDER_CLASS, "AddComparison");
        if (in_clause.m_isEmpty || in_clause.m_column.empty() || m_inColumns.count(in_clause.m_column))
        {
            return false;
        }
        if (m_partitionSet.count(in_clause.m_column))
        {
            return AddPartitionComparison(in_clause);
        }
        if (m_clusteringSet.count(in_clause.m_column))
        {
            return AddClusteringComparison(in_clause);
        }
        if (m_indexedSet.count(in_clause.m_column))
        {
            return AddIndexComparison(in_clause);
        }
        return false;
    }

    // Returns true only when the whole partition key is restricted. With the key (a, b), a = 1 is
    // recorded but returns false; b = 2 then returns true, and the text holds both. The engine
    // merely checks a = 1 a second time.
    bool COFilterBuilder::AddPartitionComparison(const COFilterComparison& in_clause)
    {
        if (m_isSearch && !m_isEmpty)
        {
            BuilderError(u"COOneIndexExpressionSorlQuery");
        }
        auto found = m_partitionComparisons.find(in_clause.m_column);
        if (m_partitionComparisons.end() != found)
        {
            // The first equality wins. After a = 1, a clause a = 2 goes back to the engine, which
            // then rejects the rows that Cassandra returns for a = 1.
            if (0 == found->second.m_operator)
            {
                return false;
            }
            if (0 != in_clause.m_operator)
            {
                // A second range on the column is not written; the engine
                // checks both.
                return false;
            }
            // An equality replaces a recorded range. Nothing is lost, because the range returned
            // false when it was added: after a > 3 and then a = 5, Cassandra gets a = 5 and the
            // engine still checks a > 3.
            found->second = in_clause;
            m_isEmpty = false;
            return PartitionFilterContainsAllKeys();
        }
        if (0 == in_clause.m_operator)
        {
            m_partitionComparisons.emplace(in_clause.m_column, in_clause);
            m_isEmpty = false;
            return PartitionFilterContainsAllKeys();
        }
        const bool isRange = (2 <= in_clause.m_operator) && (in_clause.m_operator <= 5);
        // A range on the partition key needs rows stored in key order, which only an ordered
        // partitioner gives. It is recorded to narrow the read, but control still reaches the
        // false below, so the engine checks it too.
        if ((1 == m_partitionKeys.size()) && m_isOrderedPartitioner && isRange)
        {
            m_partitionComparisons.emplace(in_clause.m_column, in_clause);
            m_isEmpty = false;
        }
        return false;
    }

    // Bounds and ordinary equalities return false because it is not yet known whether they will be
    // written: that depends on the partition key and the earlier clustering columns, whose clauses
    // may still arrive or never come.
    bool COFilterBuilder::AddClusteringComparison(const COFilterComparison& in_clause)
    {
        if (m_isSearch && !m_isEmpty)
        {
            BuilderError(u"COOneIndexExpressionSorlQuery");
        }
        switch (in_clause.m_operator)
        {
            case 0:
            {
                // The engine checks what Cassandra returns by the column's
                // text, which is not how a composite value compares: the
                // first equality of such a column is always written, so
                // Cassandra's answer is the check.
                const bool first = (0 == m_clusteringEqualities.count(in_clause.m_column));
                // Must follow the reading of first: appending creates the map entry, after which
                // the count would be 1 even for the first equality.
                AppendMap(m_clusteringEqualities, in_clause);
                return first && in_clause.m_byValue;
            }
            // Repeated bounds pile up in the list, but only the front one is written. For c > 5
            // and then c > 9, Cassandra gets c > 5 and the engine applies c > 9.
            case 2:
            case 3: AppendMap(m_clusteringLowerBounds, in_clause); break;
            case 4:
            case 5: AppendMap(m_clusteringUpperBounds, in_clause); break;
            default: return false;
        }
        return false;
    }

    bool COFilterBuilder::AddIndexComparison(const COFilterComparison& in_clause)
    {
        // Once a search is recorded, any further comparison on an indexed column raises an error,
        // a second search included.
        if (m_isSearch)
        {
            BuilderError(u"COOneIndexExpressionSorlQuery");
        }
        if (IsSolrQuery(in_clause))
        {
            // The search has to be the first clause recorded. Clauses that were refused without
            // being recorded leave m_isEmpty true and do not count against it.
            if (!m_isEmpty)
            {
                BuilderError(u"COOneIndexExpressionSorlQuery");
            }
            ClearFilters();
            m_isSearch = true;
            if (0 != in_clause.m_operator)
            {
                BuilderError(u"COUnsupportedSorlQuery");
            }
            AppendMap(m_indexEqualities, in_clause);
            return true;
        }
        if (0 != in_clause.m_operator)
        {
            return false;
        }
        // Only the front equality of a column is written, so a second one, such as i = 2 after i =
        // 1, has to stay with the engine.
        if (m_indexEqualities.count(in_clause.m_column) || !m_inClauses.empty())
        {
            // Cassandra refuses an index restriction beside an IN.
            return false;
        }
        // Index equalities are written whatever the state of the partition key, which is why this
        // clause can count as taken at once.
        AppendMap(m_indexEqualities, in_clause);
        return true;
    }

    // Every IN recorded here is written, so recording and returning true go together. A forced IN
    // may name any column; an old server takes one only on the last partition column; otherwise
    // any partition column will do.
    bool COFilterBuilder::AddInPredicate(const COFilterInPredicate& in_clause, bool in_isOldServer, bool in_force)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, BUILDER_NS, BUILDER_CLASS, "AddInPredicate");
        if (1 != in_clause.m_columns.size())
        {
            return false;
        }
        const Support::quarn_string& column = in_clause.m_columns.front();
        if (in_clause.m_values.empty() || IsRestricted(column) || (!m_isSearch && !m_indexEqualities.empty()))
        {
            return false;
        }
        if (in_force)
        {
            m_inColumns.insert(column);
            m_inClauses.push_back(in_clause);
            m_isEmpty = false;
            return true;
        }
        if (in_isOldServer)
        {
            // The test sees only what has been recorded so far. With the key (a, b), b IN (2,3) is
            // taken after a = 1 but refused before it. A single-column key has no earlier columns
            // to check, so it passes.
            if (m_partitionKeys.empty() || (column != m_partitionKeys.back()) ||
                !PartitionFilterContainsAllKeysExceptLast())
            {
                return false;
            }
            m_inColumns.insert(column);
            m_inClauses.push_back(in_clause);
            // Tells CombineFilterClausesAsUTF8 to write the other key columns itself, since its
            // partition loop drops them on finding no comparison for the last one.
            m_isLastKeyIn = true;
            m_isEmpty = false;
            return true;
        }
        if (!m_partitionSet.count(column))
        {
            return false;
        }
        m_inColumns.insert(column);
        m_inClauses.push_back(in_clause);
        m_isEmpty = false;
        return true;
    }

    bool COFilterBuilder::IsRestricted(const Support::quarn_string& in_column) const
    {
        return m_inColumns.count(in_column) || m_partitionComparisons.count(in_column) ||
               m_clusteringEqualities.count(in_column) || m_clusteringLowerBounds.count(in_column) ||
               m_clusteringUpperBounds.count(in_column) || m_indexEqualities.count(in_column);
    }

    // Comparing sizes is enough because m_partitionComparisons holds at most one entry per column
    // and only columns found in m_partitionSet.
    bool COFilterBuilder::PartitionFilterContainsAllKeys() const
    {
        return m_partitionSet.size() == m_partitionComparisons.size();
    }

    bool COFilterBuilder::PartitionFilterContainsAllKeysExceptLast() const
    {
        // Written as i + 1 < size because size() - 1 would wrap to a huge number for an empty key.
        for (size_t i = 0; i + 1 < m_partitionKeys.size(); ++i)
        {
            if (!m_partitionComparisons.count(m_partitionKeys[i]))
            {
                return false;
            }
        }
        return true;
    }

    // The only place that adds to these lists, so a list found in a map is never empty and the
    // front() calls made while writing the text are valid.
    void COFilterBuilder::AppendMap(ClauseLists& io_map, const COFilterComparison& in_clause)
    {
        io_map[in_clause.m_column].push_back(in_clause);
        m_isEmpty = false;
    }

    Support::quarn_string COFilterBuilder::Quoted(const Support::quarn_string& in_name) const
    {
        // QuoteIdentifier changes its argument in place, so it works on a copy.
        Support::quarn_string name = in_name;
        QuoteIdentifier(name, m_isCaseSensitive);
        return name;
    }

    // Column c, operator text = and value text 5 give "c = 5 " when the name needs no quotes. The
    // value is inserted as it stands, so it must already be a CQL literal.
    Support::quarn_string COFilterBuilder::ComparisonText(const COFilterComparison& in_clause) const
    {
        if (in_clause.m_isEmpty)
        {
            return Support::quarn_string();
        }
        return Quoted(in_clause.m_column) + " " + in_clause.m_operatorText + " " + in_clause.m_valueText + " ";
    }

    // Values 1, 2 and 3 on column c give " c  IN (1,2,3)" when the name needs no quotes. An empty
    // list would give IN (), but AddInPredicate refuses one.
    Support::quarn_string COFilterBuilder::InText(const COFilterInPredicate& in_clause) const
    {
        Support::quarn_string text = " " + Quoted(in_clause.m_columns.front()) + "  IN (";
        for (size_t i = 0; i < in_clause.m_values.size(); ++i)
        {
            text += (0 == i ? "" : ",") + in_clause.m_values[i];
        }
        return text + ")";
    }

    // A recorded clause need not appear in the text: those left out had returned false when added,
    // so the engine still checks them.
    Support::quarn_string COFilterBuilder::CombineFilterClausesAsUTF8(const Support::quarn_string& in_separator)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, BUILDER_NS, BUILDER_CLASS, "CombineFilterClausesAsUTF8");
        Support::quarn_string text;
        std::set<Support::quarn_string> writtenClustering;
        bool partitionComplete = true;
        for (const Support::quarn_string& key : m_partitionSet)
        {
            const auto found = m_partitionComparisons.find(key);
            if (m_partitionComparisons.end() == found)
            {
                // A partly restricted partition key is dropped whole. With the key (a, b) and only
                // a = 1 recorded, the a = 1 already written is thrown away, and the clustering
                // clauses are skipped as well.
                text.clear();
                partitionComplete = false;
                break;
            }
            AppendWithSeparator(text, ComparisonText(found->second), in_separator);
        }
        if (partitionComplete)
        {
            // Walks the clustering columns in key order, because Cassandra accepts a restriction
            // only after equalities on all the earlier ones. For c1 = 1, c2 > 5 and c3 = 7 the
            // text gets c1 = 1 and c2 > 5, and c3 is left to the engine.
            for (const Support::quarn_string& key : m_clusteringKeys)
            {
                const auto equality = m_clusteringEqualities.find(key);
                if (m_clusteringEqualities.end() != equality)
                {
                    AppendWithSeparator(text, ComparisonText(equality->second.front()), in_separator);
                    writtenClustering.insert(key);
                    continue;
                }
                const auto lower = m_clusteringLowerBounds.find(key);
                if (m_clusteringLowerBounds.end() != lower)
                {
                    AppendWithSeparator(text, ComparisonText(lower->second.front()), in_separator);
                }
                const auto upper = m_clusteringUpperBounds.find(key);
                if (m_clusteringUpperBounds.end() != upper)
                {
                    AppendWithSeparator(text, ComparisonText(upper->second.front()), in_separator);
                }
                // Reached for the first column without an equality, whether it had bounds or
                // nothing; either one ends the usable prefix.
                break;
            }
        }
        // The equalities of composite clustering columns that the engine
        // does not check (AddClusteringComparison), wherever they stand.
        for (const auto& [column, clauses] : m_clusteringEqualities)
        {
            if (clauses.front().m_byValue && (0 == writtenClustering.count(column)))
            {
                AppendWithSeparator(text, ComparisonText(clauses.front()), in_separator);
            }
        }
        for (const auto& [column, clauses] : m_indexEqualities)
        {
            (void)column;
            AppendWithSeparator(text, ComparisonText(clauses.front()), in_separator);
        }
        if (m_isLastKeyIn)
        {
            // The last column is covered by its IN, so the partition loop above found it missing
            // and cleared the text; the earlier columns are written again here.
            for (size_t i = 0; i + 1 < m_partitionKeys.size(); ++i)
            {
                const auto found = m_partitionComparisons.find(m_partitionKeys[i]);
                if (m_partitionComparisons.end() == found)
                {
                    BuilderError(u"AllKeysExceptLastNotFound");
                }
                AppendWithSeparator(text, ComparisonText(found->second), in_separator);
            }
        }
        for (const COFilterInPredicate& clause : m_inClauses)
        {
            AppendWithSeparator(text, InText(clause), in_separator);
        }
        return text;
    }

    // Forgets the column names along with the clauses, so afterwards AddComparison finds every
    // column unknown and returns false.
    void COFilterBuilder::Clear()
    {
        ClearFilters();
        m_inClauses.clear();
        m_inColumns.clear();
        m_partitionKeys.clear();
        m_clusteringKeys.clear();
        m_indexedColumns.clear();
        m_partitionSet.clear();
        m_clusteringSet.clear();
        m_indexedSet.clear();
    }

    // Keeps the key and index column names, so comparisons can still be sorted by kind and
    // recorded afterwards.
    void COFilterBuilder::ClearFilters()
    {
        m_partitionComparisons.clear();
        m_clusteringEqualities.clear();
        m_clusteringLowerBounds.clear();
        m_clusteringUpperBounds.clear();
        m_indexEqualities.clear();
        m_isEmpty = true;
    }
}
}
