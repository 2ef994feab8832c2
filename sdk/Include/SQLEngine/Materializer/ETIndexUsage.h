// ETIndexUsage: how the table materializer decides whether and how a
// table's indexes serve the filters pushed down to it. The filter manager
// keeps which filters and index predicates an index access answered and
// hands the answered filters back to the container; the ranking lists the
// usable indexes best first with the predicates each would seek on; the
// seek builders turn a chosen plan into a seek-condition generator.
#pragma once

#include <map>
#include <set>
#include <vector>

#include "SQLEngine/Indexes/AEIndexablePredicate.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace Support
{
    class SqlTypeMetadata;
}
namespace SQLEngine
{
    class AEBooleanExpr;
    class AERelationalExpr;
    class AETable;
    class AEValueExpr;
    class DSIExtIndexColumn;
    class DSIExtDataEngineContext;
    class DSIExtIndexMetadata;
    class ETBookmarkSource;
    class ETCacheInvalidationListener;
    class ETIndex;
    class ETMaterializer;
    class ETScreeningPredicate;
    class ETPushDownFilter;
    class ETSeekConditionDataSource;
    class ETSeekConditionGenerator;
    class IPushDownContainer;

    /// The index predicates one index access would seek on, in key order.
    using ETIndexUsagePlan = std::vector<AEIndexablePredicate*>;

    class PushedDownFilterManager
    {
    public:
        /// Lists the container's filters and extracts the table's index
        /// predicates from them.
        PushedDownFilterManager(AETable* in_table, IPushDownContainer* in_container);

        /// Marks the filters whose conditions were answered as pushed down and
        /// reports the outside relations those conditions read to the container.
        ~PushedDownFilterManager();

        PushedDownFilterManager(const PushedDownFilterManager&) = delete;
        PushedDownFilterManager& operator=(const PushedDownFilterManager&) = delete;

        const std::vector<AEBooleanExpr*>& GetPushedDownBooleanExprs() const { return m_pushedDownBooleanExprs; }
        const AEIndexablePredicateList& GetIndexablePredicates() const { return m_indexablePredicates; }
        const std::set<AEIndexablePredicate*>& GetSatisfiedIndexablePredicates() const
        {
            return m_satisfiedIndexablePredicates;
        }
        const std::set<AEIndexablePredicate*>& GetPartiallySatisfiedIndexablePredicates() const
        {
            return m_partiallySatisfiedIndexablePredicates;
        }
        const std::set<AEBooleanExpr*>& GetSatisfiedBooleanExprs() const { return m_satisfiedBooleanExprs; }

        /// Records the predicates of a plan an index access uses: those that
        /// need their filter still applied only as partly answered.
        void UpdateSatisfiedIndexablePredicates(const ETIndexUsagePlan& in_plan);
        void UpdateSatisfiedBooleanExpressions(const std::vector<AEBooleanExpr*>& in_exprs);
        void AddSatisfiedBooleanExpression(AEBooleanExpr* in_expr);
        bool IsIndexablePredicateFullySatisfied(AEIndexablePredicate* in_predicate) const;

    private:
        AETable* m_table;
        IPushDownContainer* m_pushDownContainer;
        std::vector<AEBooleanExpr*> m_pushedDownBooleanExprs;
        std::set<AEBooleanExpr*> m_satisfiedBooleanExprs;
        std::map<AEBooleanExpr*, ETPushDownFilter*> m_boolExprToFilterMap;
        std::map<AEBooleanExpr*, AEIndexablePredicate*> m_boolExprToIndexablePredMap;
        AEIndexablePredicateList m_indexablePredicates;
        std::set<AEIndexablePredicate*> m_satisfiedIndexablePredicates;
        std::set<AEIndexablePredicate*> m_partiallySatisfiedIndexablePredicates;
    };

    /// One candidate index for a table read.
    class ProspectiveIndexUsageInfo
    {
    public:
        /// A plan longer than the index's key is the invalid-argument error.
        ProspectiveIndexUsageInfo(DSIExtIndexMetadata* in_index, quarn_uint16 in_usagePlanSize,
                                  std::vector<AEBooleanExpr*> in_screeningPredicates, bool in_includesAllNeededColumns);

        DSIExtIndexMetadata* GetIndex() const { return m_index; }
        quarn_uint16 GetUsagePlanSize() const { return m_usagePlanSize; }
        const std::vector<AEBooleanExpr*>& GetScreeningPredicates() const { return m_screeningPredicates; }
        bool IncludesAllNeededColumns() const { return m_includesAllNeededColumns; }
        bool CanProduceTableBookmarks() const;

        /// Whether this candidate ranks before the other: bookmark order,
        /// longer plan, table bookmarks, coverage, more screening predicates.
        /// Two candidates of one index never rank before each other.
        bool RanksBefore(const ProspectiveIndexUsageInfo& in_other) const;

    private:
        DSIExtIndexMetadata* m_index;
        quarn_uint16 m_usagePlanSize;
        std::vector<AEBooleanExpr*> m_screeningPredicates;
        bool m_includesAllNeededColumns;
    };

    class ETIndexUsage
    {
    public:
        ETIndexUsage() = delete;

        /// The usable indexes of the table, best first (candidates that rank
        /// equal come in no defined order). in_fullScan lets an index that
        /// holds every needed column be read whole when no filter fits its key.
        static std::vector<ProspectiveIndexUsageInfo> GetUsableIndexes(
            AETable* in_table, bool in_fullScan, const std::vector<AEBooleanExpr*>& in_booleanExprs,
            const AEIndexablePredicateList& in_predicates);

        /// The predicates a seek on the index's leading key columns would use,
        /// preferring ones not yet satisfied; false when the index cannot seek.
        static bool GetPredicateUsagePlanForIndex(AETable* in_table, DSIExtIndexMetadata* in_index,
                                                  const AEIndexablePredicateList& in_predicates,
                                                  const std::set<AEIndexablePredicate*>& in_satisfied,
                                                  ETIndexUsagePlan& out_plan);

        /// The usage flags of the index for the table's DML role (0 when none).
        static quarn_uint32 GetDmlIndexUsage(AETable* in_table, DSIExtIndexMetadata* in_index);

        static bool IndexIncludesAllNeededColumns(AETable* in_table, DSIExtIndexMetadata* in_index);

        /// The table column a key column stands for, by exact name; the
        /// invalid-argument error when the table has none.
        static quarn_uint16 FindIndexOfColumn(AETable* in_table, DSIExtIndexColumn& in_column);

        /// Whether a value of in_valueType may lie outside in_columnType's range.
        static bool CanExceedColumnRange(const Support::SqlTypeMetadata& in_valueType,
                                         const Support::SqlTypeMetadata& in_columnType);

        /// The generator of a non-empty plan on the table's index.
        static Support::AutoPtr<ETSeekConditionGenerator> CreateSeekConditionGenerator(AETable* in_table,
                                                                                      DSIExtIndexMetadata* in_index,
                                                                                      const ETIndexUsagePlan& in_plan,
                                                                                      ETMaterializer* in_materializer);

        /// The data source of one key value, registered with what the value reads.
        static Support::AutoPtr<ETSeekConditionDataSource> CreateSeekConditionDataSource(
            AETable* in_table, quarn_uint16 in_column, AEValueExpr* in_value, ETMaterializer* in_materializer);

        /// The bookmark source of the table rows the index finds, screened by
        /// the expressions (may be none). Unsorted bookmarks of a comparable
        /// kind are sorted; with in_keyUpdate the others are collected in
        /// full before the first row is read, so that a write to the index's
        /// key cannot change what the seek still finds.
        static Support::AutoPtr<ETBookmarkSource> CreateIndexBookmarkSource(
            AETable* in_table, Support::AutoPtr<ETIndex> in_index, const std::vector<AEBooleanExpr*>& in_screening,
            ETMaterializer* in_materializer, bool in_keyUpdate);

        /// The screening predicate of the expressions, which must not be
        /// empty: each copied with its columns of the table read from the
        /// index row, the later ones ANDed before the earlier. It listens to
        /// the outside relations the expressions read.
        static Support::AutoPtr<ETScreeningPredicate> MaterializeScreeningPredicates(
            AETable* in_table, ETIndex* in_index, const std::vector<AEBooleanExpr*>& in_screening,
            ETMaterializer* in_materializer);

        /// Registers the listener with the execution node of each relation;
        /// one not yet materialized is the invalid-operation error.
        static void RegisterCacheInvalidationListener(ETCacheInvalidationListener* in_listener,
                                                      const std::set<AERelationalExpr*>& in_relations);

        /// DSI_CONN_SHOULD_COMPRESS, 16 or 32 bits wide: any value but 0.
        static bool ShouldCompress(DSIExtDataEngineContext* in_context);
    };
}
}
