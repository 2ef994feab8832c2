// ETSeekConditionGenerator: keeps the seek condition of one index read and
// refreshes it from its data sources before every seek: equality values for
// the leading key columns and, on the next key column, a fixed condition
// (ETSeekConditionGenerator itself), an IN set (ETInSCG) or a range
// (ETRangeSCG). It reports whether the condition changed, stayed the same,
// or can match no row, so that the index skips a seek that would repeat the
// last one or return nothing.
#pragma once

#include <vector>

#include "SQLEngine/Core/DSIExtSeekCondition.h"
#include "SQLEngine/ETree/ETNode.h"
#include "SQLEngine/ETree/Value/ETSeekConditionDataSource.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class DSIExtEngineServices;
    class ETCellComparator;

    /// What a generation found.
    enum ETSeekConditionStatus : quarn_int32
    {
        ET_SEEK_CONDITION_CHANGED = 0,
        ET_SEEK_CONDITION_UNCHANGED = 1,
        ET_SEEK_CONDITION_NO_MATCH = 2
    };

    /// The data sources of the equality segments, in key order; a null entry
    /// stands for a segment that seeks NULL.
    using ETSeekConditionDataSources = std::vector<Support::AutoPtr<ETSeekConditionDataSource>>;

    class ETSeekConditionGenerator : public ETNode
    {
    public:
        /// More than 65535 data sources is a broken invariant; in_lastCondition
        /// (may be null) is a condition on the next key column that never changes.
        ETSeekConditionGenerator(DSIExtIndexMetadata* in_index, ETSeekConditionDataSources in_dataSources,
                                 Support::AutoPtr<DSIExtColumnCondition> in_lastCondition);
        ~ETSeekConditionGenerator() override;

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_SEEK_CONDITION_GENERATOR; }
        quarn_size_t GetChildCount() const override { return m_children.size(); }
        /// The value expressions of the data sources; past them the
        /// invalid-argument error.
        ETNode* GetChild(quarn_size_t in_index) const override;
        quarn_wstring GetLogString() const override;

        void Open();
        void Close();
        void Reset();

        quarn_uint16 GetDataSourceCount() const { return static_cast<quarn_uint16>(m_dataSources.size()); }

        ETSeekConditionStatus GenerateSeekCondition();

        /// The invalid-operation error "GetGeneratedSeekCondition" unless the
        /// last generation succeeded.
        DSIExtSeekCondition* GetGeneratedSeekCondition();

    protected:
        /// Refreshes the condition on the next key column; the fixed one never changes.
        virtual ETSeekConditionStatus UpdateLastColumnConditionData() { return ET_SEEK_CONDITION_UNCHANGED; }

        void AddChild(ETSeekConditionDataSource* in_source);

        DSIExtSeekCondition m_seekCondition;
        std::vector<ETValueExpr*> m_children;

    private:
        bool m_generated = false;
        ETSeekConditionDataSources m_dataSources;
    };

    /// Equality segments and an IN list on the next key column.
    class ETInSCG final : public ETSeekConditionGenerator
    {
    public:
        /// An empty IN list is the invalid-argument error. in_services (may
        /// be null) may replace the comparator that orders the IN values.
        ETInSCG(DSIExtIndexMetadata* in_index, ETSeekConditionDataSources in_dataSources,
                quarn_uint16 in_numEqualityColumns, ETSeekConditionDataSources in_inListSources,
                DSIExtEngineServices* in_services);
        ~ETInSCG() override;

    protected:
        /// The IN set of the values that are exact and not NULL, sorted and
        /// without duplicates; rebuilt only when a value changed.
        ETSeekConditionStatus UpdateLastColumnConditionData() override;

    private:
        ETSeekConditionDataSources m_inListSources;
        Support::AutoPtr<ETCellComparator> m_comparator;
        std::vector<DSIExtKeySegment> m_segments;
    };

    /// Equality segments and a range on the next key column; a bound whose
    /// value lies outside the column's type is dropped or ends the seek, a
    /// rounded one changes its inclusiveness.
    class ETRangeSCG final : public ETSeekConditionGenerator
    {
    public:
        /// A data source present for a missing bound, or missing for a present
        /// one, and an index that cannot take a range on the column, are the
        /// invalid-argument error.
        ETRangeSCG(DSIExtIndexMetadata* in_index, ETSeekConditionDataSources in_dataSources,
                   DSIExtBoundKind in_minimumType, Support::AutoPtr<ETSeekConditionDataSource> in_minimum,
                   DSIExtBoundKind in_maximumType, Support::AutoPtr<ETSeekConditionDataSource> in_maximum);
        ~ETRangeSCG() override;

    protected:
        ETSeekConditionStatus UpdateLastColumnConditionData() override;

    private:
        ETRangeSCG(DSIExtIndexMetadata* in_index, Support::AutoPtr<DSIExtColumnCondition> in_rangeCondition,
                   ETSeekConditionDataSources&& in_dataSources, DSIExtBoundKind in_minimumType,
                   Support::AutoPtr<ETSeekConditionDataSource> in_minimum, DSIExtBoundKind in_maximumType,
                   Support::AutoPtr<ETSeekConditionDataSource> in_maximum);

        DSIExtBoundKind m_minimumType;
        Support::AutoPtr<ETSeekConditionDataSource> m_minimumDataSource;
        DSIExtBoundKind m_maximumType;
        Support::AutoPtr<ETSeekConditionDataSource> m_maximumDataSource;
        /// Whichever of the two is not installed in the seek condition.
        Support::AutoPtr<DSIExtColumnCondition> m_notNullCondition;
        Support::AutoPtr<DSIExtColumnCondition> m_rangeCondition;
    };
}
}
