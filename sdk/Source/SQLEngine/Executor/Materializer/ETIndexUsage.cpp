// ETIndexUsage: the filter manager of a table read, the ranking of the
// table's indexes with the predicates each would seek on, and the building
// of seek-condition generators and their data sources from a chosen plan.
#include "SQLEngine/Materializer/ETIndexUsage.h"

#include <algorithm>

#include <sql.h>
#include <sqlext.h>

#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/IColumn.h"
#include "DSI/Core/IColumns.h"
#include "SQLEngine/AEManipulator/AETreeSearcher.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Value/AEColumnInfo.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/Core/DSIExtColumnCondition.h"
#include "SQLEngine/Core/DSIExtDataEngineProperties.h"
#include "SQLEngine/Core/DSIExtIndexColumn.h"
#include "SQLEngine/Core/DSIExtIndexMetadataList.h"
#include "SQLEngine/Core/DSIExtResultSet.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/ETCacheInvalidationListener.h"
#include "SQLEngine/ETree/ETPushDownFilter.h"
#include "SQLEngine/ETree/Value/ETSeekConditionDataSource.h"
#include "SQLEngine/ETree/Value/ETSeekConditionGenerator.h"
#include "SQLEngine/ETree/IPushDownContainer.h"
#include "SQLEngine/Indexes/AEEqualityPredicate.h"
#include "SQLEngine/Indexes/AEIndexUtilities.h"
#include "SQLEngine/Indexes/AEInIndexablePredicate.h"
#include "SQLEngine/Indexes/AEPrefixPredicate.h"
#include "SQLEngine/Indexes/AERangePredicate.h"
#include "SQLEngine/Materializer/ETMaterializer.h"
#include "SQLEngine/Materializer/ETMaterializerUtils.h"
#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    // The largest value a quarn_uint16 holds. Plan sizes and key positions are cast to that type,
    // so longer plans or keys would be cut off.
    constexpr size_t MAX_PLAN_LENGTH = 65535;

    /// The last-column condition each index predicate kind needs of a key column.
    struct ColumnConditionKind
    {
        DSIExtColumnConditionKind m_condition;
        AEIndexablePredicateType m_predicate;
    };
    // Equality and IS NULL do not go through this table: GetPredicateUsagePlanForIndex allows the
    // first for every key column and the second where the index supports a null key seek.
    constexpr ColumnConditionKind g_columnConditionKinds[] = {
        {DSIEXT_CONDITION_RANGE, AE_IDXPRED_RANGE},
        {DSIEXT_CONDITION_IN_SET, AE_IDXPRED_IN},
        {DSIEXT_CONDITION_NOT_NULL, AE_IDXPRED_IS_NOT_NULL},
        {DSIEXT_CONDITION_PREFIX, AE_IDXPRED_PREFIX},
    };

    /// Lower is better: equalities, then IN, prefixes, ranges, not-null.
    int PredicateRank(AEIndexablePredicateType in_kind)
    {
        // The rank decides between predicates on the same key column. For a = 5 AND a > 3, neither
        // answered yet, the equality has rank 1 and the range rank 5, so the seek uses a = 5.
        // There is no default, so a value without a case falls through to the throw.
        switch (in_kind)
        {
            case AE_IDXPRED_EQUALITY:
                return 1;
            case AE_IDXPRED_IS_NULL:
                return 2;
            case AE_IDXPRED_IN:
                return 3;
            case AE_IDXPRED_PREFIX:
                return 4;
            case AE_IDXPRED_RANGE:
                return 5;
            case AE_IDXPRED_IS_NOT_NULL:
                return 6;
        }
        QR_THROW_LOGIC_ERROR();
    }

    // IS NULL counts as an equality because it fixes the key column to one value: a plan may go on
    // to the next key column after it, which it does not after the other kinds.
    bool IndexablePredicateIsEquality(const AEIndexablePredicate* in_predicate)
    {
        QUARN_ASSERT(in_predicate);
        const AEIndexablePredicateType kind = in_predicate->GetPredicateType();
        return (AE_IDXPRED_EQUALITY == kind) || (AE_IDXPRED_IS_NULL == kind);
    }

    DSI::IColumns* TableColumns(AETable* in_table)
    {
        QUARN_ASSERT(in_table);
        QUARN_ASSERT(!in_table->GetTable().IsNull());
        DSI::IColumns* columns = in_table->GetTable()->GetSelectColumns();
        QUARN_ASSERT(columns);
        return columns;
    }

    Support::SqlTypeMetadata* ColumnType(AETable* in_table, quarn_uint16 in_column)
    {
        return TableColumns(in_table)->GetColumn(in_column)->GetMetadata();
    }

    /// The table's column numbers that the expression reads (in sub-queries too).
    std::set<quarn_uint16> GetReferencedColumns(AETable* in_table, AEBooleanExpr* in_booleanExpr)
    {
        QUARN_ASSERT(in_table);
        QUARN_ASSERT(in_booleanExpr);
        std::set<quarn_uint16> columns;
        for (AETreeWalker walker(in_booleanExpr); walker.HasMore();)
        {
            AENode* node = walker.GetNext();
            QUARN_ASSERT(node);
            if (AE_NT_VX_COLUMN != node->GetNodeType())
            {
                continue;
            }
            AEColumn* column = node->GetAsValueExpr()->GetAsColumn();
            // Columns of other relations are left out, so an empty result means that the
            // expression reads no column of this table.
            if (static_cast<AERelationalExpr*>(column->GetNamedRelationalExpr()) == in_table)
            {
                columns.insert(column->GetColumnNum());
            }
        }
        return columns;
    }

    /// The conditions that read only columns the index stores.
    std::vector<AEBooleanExpr*> GetScreeningPredicates(AETable* in_table, DSIExtIndexMetadata* in_index,
                                                       const std::vector<AEBooleanExpr*>& in_booleanExprs)
    {
        QUARN_ASSERT(in_table);
        const std::set<quarn_uint16>& included = in_index->GetIncludedColumns();
        std::vector<AEBooleanExpr*> screening;
        for (AEBooleanExpr* expr : in_booleanExprs)
        {
            QUARN_ASSERT(expr);
            const std::set<quarn_uint16> columns = GetReferencedColumns(in_table, expr);
            // std::includes needs both ranges sorted, which std::set gives. The empty set would
            // count as included, so an expression without a column of this table is ruled out
            // first. With stored columns {0, 2}, a condition on column 2 is kept, while one on
            // columns 1 and 2 is not.
            if (!columns.empty() && std::includes(included.begin(), included.end(), columns.begin(), columns.end()))
            {
                screening.push_back(expr);
            }
        }
        return screening;
    }

    /// Whether the first predicate is the better one for a key column.
    class OrderApplicablePredicates
    {
    public:
        explicit OrderApplicablePredicates(const std::set<AEIndexablePredicate*>& in_satisfied) :
            m_satisfied(in_satisfied)
        {
        }

        bool operator()(AEIndexablePredicate* in_first, AEIndexablePredicate* in_second) const
        {
            QUARN_ASSERT(in_first);
            QUARN_ASSERT(in_second);
            // A predicate no other index answered yet is worth more.
            const bool firstSatisfied = 0 != m_satisfied.count(in_first);
            const bool secondSatisfied = 0 != m_satisfied.count(in_second);
            if (firstSatisfied != secondSatisfied)
            {
                return secondSatisfied;
            }
            const int firstRank = PredicateRank(in_first->GetPredicateType());
            const int secondRank = PredicateRank(in_second->GetPredicateType());
            if (firstRank != secondRank)
            {
                return firstRank < secondRank;
            }
            const bool firstScreens = in_first->RequiresResidualFilter();
            const bool secondScreens = in_second->RequiresResidualFilter();
            if (firstScreens != secondScreens)
            {
                return firstScreens;
            }
            // The address settles what is left, so two different predicates do not compare as
            // equal. std::less gives an order for unrelated pointers, which a plain < does not
            // guarantee.
            return std::less<AEIndexablePredicate*>()(in_first, in_second);
        }

    private:
        const std::set<AEIndexablePredicate*>& m_satisfied;
    };

    /// A range on a column that takes no not-null condition is used only
    /// when a bound surely lies within the column's range.
    bool IsRangeEligible(AETable* in_table, AEIndexablePredicate* in_predicate, quarn_uint16 in_column)
    {
        const AERangePredicate* range = in_predicate->GetAsRangePredicate();
        const Support::SqlTypeMetadata* columnType = ColumnType(in_table, in_column);
        // One fitting bound is enough. On a signed SMALLINT column, a signed INTEGER lower bound
        // may exceed the range, but a signed SMALLINT upper bound beside it cannot, so the
        // predicate is eligible; with the INTEGER bound alone it is not.
        for (const AERangePredicate::Bound* bound : {range->GetLowerBound(), range->GetUpperBound()})
        {
            if ((nullptr != bound) &&
                !ETIndexUsage::CanExceedColumnRange(*bound->m_value->GetMetadata(), *columnType))
            {
                return true;
            }
        }
        return false;
    }

    // Scans the predicates once and keeps the best one for a single key column, or returns null
    // when none fits. A candidate must be of an allowed kind, belong to this table and column and,
    // if it is a range, pass the check below.
    AEIndexablePredicate* GetBestPredicateForIndexColumn(const AEIndexablePredicateList& in_predicates,
                                                         const std::set<AEIndexablePredicate*>& in_satisfied,
                                                         AETable* in_table, quarn_uint16 in_column,
                                                         quarn_uint32 in_allowedKinds)
    {
        const OrderApplicablePredicates better(in_satisfied);
        AEIndexablePredicate* best = nullptr;
        for (const Support::AutoPtr<AEIndexablePredicate>& curr : in_predicates)
        {
            QUARN_ASSERT(curr);
            const AEIndexablePredicateType kind = curr->GetPredicateType();
            if (0 == (kind & in_allowedKinds))
            {
                continue;
            }
            const std::pair<AERelationalExpr*, quarn_uint16> column = curr->GetIndexedColumn();
            if ((column.first != in_table) || (column.second != in_column))
            {
                continue;
            }
            // Where the key column takes no not-null condition, a range needs a bound whose type
            // fits the column. Where it does, the range is taken whatever the types of its bounds
            // are.
            if ((AE_IDXPRED_RANGE == kind) && (0 == (AE_IDXPRED_IS_NOT_NULL & in_allowedKinds)) &&
                !IsRangeEligible(in_table, curr.Get(), in_column))
            {
                continue;
            }
            if ((nullptr == best) || better(curr.Get(), best))
            {
                best = curr.Get();
            }
        }
        return best;
    }

    bool IsDmlTarget(AETable* in_table)
    {
        return in_table->IsMarkedForUpdate() || in_table->IsMarkedForDelete() || in_table->IsMarkedForUpsert();
    }

    // A property that is not set counts as no, and the match is exact, so a lower-case y does not
    // count as yes either.
    bool IsExactlyYes(DSIExtDataEngineContext* in_context, quarn_int32 in_key)
    {
        const Support::AttributeData* value = in_context->GetProperty(in_key);
        return (nullptr != value) && (quarn_wstring(u"Y") == value->GetWStringValue());
    }

    bool IsSignedNumeric(const Support::SqlTypeMetadata& in_type)
    {
        return (in_type.IsIntegerType() || in_type.IsExactNumericType() || in_type.IsApproximateNumericType()) &&
               !in_type.IsUnsigned();
    }

    // Cast to signed before the subtraction, because the result can be negative: precision 3 with
    // scale 5 gives -2. A negative scale adds digits, so precision 5 with scale -2 gives 7.
    quarn_int32 IntegerDigits(const Support::SqlTypeMetadata& in_type)
    {
        return static_cast<quarn_int32>(in_type.GetPrecision()) - static_cast<quarn_int32>(in_type.GetScale());
    }

    /// The integer types whose every value fits a column of in_columnType,
    /// beside the column's own type.
    bool IsNarrowerInteger(quarn_int16 in_valueType, quarn_int16 in_columnType)
    {
        // The order of the array is the rule: the types run from narrow to wide, and their
        // positions are compared. SMALLINT is narrower than INTEGER; a type is not narrower than
        // itself, and a type outside the list gives false. Signedness plays no part here, so the
        // caller has to check it.
        static constexpr quarn_int16 widths[] = {SQL_BIT, SQL_TINYINT, SQL_SMALLINT, SQL_INTEGER, SQL_BIGINT};
        const quarn_int16* value = std::find(std::begin(widths), std::end(widths), in_valueType);
        const quarn_int16* column = std::find(std::begin(widths), std::end(widths), in_columnType);
        return (std::end(widths) != value) && (std::end(widths) != column) && (value < column);
    }

    /// The fewest integer digits a decimal column needs for every value of an integer type.
    quarn_int32 DigitsOfInteger(quarn_int16 in_type)
    {
        switch (in_type)
        {
            case SQL_BIT:
                return 1;
            case SQL_TINYINT:
                return 3;
            case SQL_SMALLINT:
                return 5;
            case SQL_INTEGER:
                return 10;
            case SQL_BIGINT:
                return 20;
            default:
                return -1;
        }
    }
}

    // Works out which index predicates the filters offered to the table can form. The maps lead
    // from an expression to its ETPushDownFilter and to its predicate by plain pointers, so the
    // container and its filters must outlive this object.
    PushedDownFilterManager::PushedDownFilterManager(AETable* in_table, IPushDownContainer* in_container) :
        m_table(in_table),
        m_pushDownContainer(in_container)
    {
        QUARN_ASSERT(in_container);
        for (ETPushDownFilter* curr : in_container->GetFilters())
        {
            QUARN_ASSERT(curr);
            AEBooleanExpr* expr = curr->GetFilter();
            m_pushedDownBooleanExprs.push_back(expr);
            m_boolExprToFilterMap[expr] = curr;
        }
        AEIndexUtilities::ExtractIndexablePredicates(in_table, m_pushedDownBooleanExprs, m_indexablePredicates);
        for (const Support::AutoPtr<AEIndexablePredicate>& predicate : m_indexablePredicates)
        {
            for (AEBooleanExpr* expr : predicate->GetBooleanExprs())
            {
                // An expression belongs to at most one predicate. The map has room for one, and
                // the bookkeeping of satisfied predicates rests on that.
                QUARN_ASSERT(m_boolExprToIndexablePredMap.end() == m_boolExprToIndexablePredMap.find(expr));
                m_boolExprToIndexablePredMap[expr] = predicate.Get();
            }
        }
    }

    // The results are delivered on destruction. Until then satisfied expressions are only noted;
    // now their filters are marked as pushed down and the relations they depend on are passed to
    // the container. Code that reads WasPushedDown, as MaterializeRemainingFilter does, therefore
    // has to run after this object is gone.
    PushedDownFilterManager::~PushedDownFilterManager()
    {
        std::set<AERelationalExpr*> relations;
        std::set<AEParameter*> parameters;
        for (AEBooleanExpr* expr : m_satisfiedBooleanExprs)
        {
            QUARN_ASSERT(expr);
            auto filter = m_boolExprToFilterMap.find(expr);
            QUARN_ASSERT(m_boolExprToFilterMap.end() != filter);
            filter->second->SetPushedDown(true);
            ETCacheInvalidationListener::ExtractDependencies(expr, m_table, relations, parameters);
        }
        m_pushDownContainer->AddSubtreeDependencies(relations.begin(), relations.end());
    }

    // Records what a chosen plan answers. A predicate that still needs a residual filter goes into
    // the partial set alone: its expressions are not noted as satisfied here, so the seek by
    // itself does not get their filters marked as pushed down. The other predicates settle all
    // their expressions.
    void PushedDownFilterManager::UpdateSatisfiedIndexablePredicates(const ETIndexUsagePlan& in_plan)
    {
        for (AEIndexablePredicate* predicate : in_plan)
        {
            QUARN_ASSERT(predicate);
            if (predicate->RequiresResidualFilter())
            {
                m_partiallySatisfiedIndexablePredicates.insert(predicate);
            }
            else if (m_satisfiedIndexablePredicates.insert(predicate).second)
            {
                // insert reports whether the predicate is new, so one recorded before is not
                // worked through again.
                UpdateSatisfiedBooleanExpressions(predicate->GetBooleanExprs());
            }
        }
    }

    void PushedDownFilterManager::UpdateSatisfiedBooleanExpressions(const std::vector<AEBooleanExpr*>& in_exprs)
    {
        for (AEBooleanExpr* expr : in_exprs)
        {
            QUARN_ASSERT(expr);
            AddSatisfiedBooleanExpression(expr);
        }
    }

    // Also works upwards from expressions to predicates: once the last expression of a predicate
    // is satisfied, the predicate counts as satisfied too. If a range is made of a > 1 and a < 9,
    // settling the first leaves it open and settling the second completes it.
    void PushedDownFilterManager::AddSatisfiedBooleanExpression(AEBooleanExpr* in_expr)
    {
        QUARN_ASSERT(m_pushedDownBooleanExprs.end() !=
                     std::find(m_pushedDownBooleanExprs.begin(), m_pushedDownBooleanExprs.end(), in_expr));
        if (!m_satisfiedBooleanExprs.insert(in_expr).second)
        {
            return;
        }
        auto predicate = m_boolExprToIndexablePredMap.find(in_expr);
        if ((m_boolExprToIndexablePredMap.end() != predicate) && IsIndexablePredicateFullySatisfied(predicate->second))
        {
            m_satisfiedIndexablePredicates.insert(predicate->second);
        }
    }

    bool PushedDownFilterManager::IsIndexablePredicateFullySatisfied(AEIndexablePredicate* in_predicate) const
    {
        QUARN_ASSERT(in_predicate);
        // This entry is looked up first because UpdateSatisfiedIndexablePredicates records the
        // predicate before its expressions, which are then still being added one by one.
        if (0 != m_satisfiedIndexablePredicates.count(in_predicate))
        {
            return true;
        }
        for (AEBooleanExpr* expr : in_predicate->GetBooleanExprs())
        {
            if (0 == m_satisfiedBooleanExprs.count(expr))
            {
                return false;
            }
        }
        return true;
    }

    // A plan cannot use more columns than the index has key columns, so a larger size is refused.
    // Size 0 is valid and stands for a covering index that is read without a seek.
    ProspectiveIndexUsageInfo::ProspectiveIndexUsageInfo(DSIExtIndexMetadata* in_index, quarn_uint16 in_usagePlanSize,
                                                         std::vector<AEBooleanExpr*> in_screeningPredicates,
                                                         bool in_includesAllNeededColumns) :
        m_index(in_index),
        m_usagePlanSize(in_usagePlanSize),
        m_screeningPredicates(std::move(in_screeningPredicates)),
        m_includesAllNeededColumns(in_includesAllNeededColumns)
    {
        QUARN_ASSERT(in_index);
        if (in_usagePlanSize > in_index->GetIndexColumns().size())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    bool ProspectiveIndexUsageInfo::CanProduceTableBookmarks() const
    {
        QUARN_ASSERT(m_index);
        return m_index->CanProduceTableBookmarks();
    }

    // Compares one criterion after another and stops at the first difference: sorted bookmarks,
    // longer plan, table bookmarks, needed columns all included, more screening predicates. An
    // index with sorted bookmarks and a plan of 1 thus ranks before one without them and a plan of
    // 3.
    bool ProspectiveIndexUsageInfo::RanksBefore(const ProspectiveIndexUsageInfo& in_other) const
    {
        if (m_index == in_other.m_index)
        {
            return false;
        }
        const bool ordered = m_index->CanProduceSortedBookmarks();
        if (ordered != in_other.m_index->CanProduceSortedBookmarks())
        {
            return ordered;
        }
        if (m_usagePlanSize != in_other.m_usagePlanSize)
        {
            return m_usagePlanSize > in_other.m_usagePlanSize;
        }
        const bool bookmarks = CanProduceTableBookmarks();
        if (bookmarks != in_other.CanProduceTableBookmarks())
        {
            return bookmarks;
        }
        if (m_includesAllNeededColumns != in_other.m_includesAllNeededColumns)
        {
            return m_includesAllNeededColumns;
        }
        return m_screeningPredicates.size() > in_other.m_screeningPredicates.size();
    }

    std::vector<ProspectiveIndexUsageInfo> ETIndexUsage::GetUsableIndexes(
        AETable* in_table, bool in_fullScan, const std::vector<AEBooleanExpr*>& in_booleanExprs,
        const AEIndexablePredicateList& in_predicates)
    {
        QUARN_ASSERT(in_table);
        std::vector<ProspectiveIndexUsageInfo> usable;
        DSIExtIndexMetadataList* list = in_table->GetIndexes();
        if (nullptr == list)
        {
            return usable;
        }
        const bool isDmlTarget = IsDmlTarget(in_table);
        // Every plan is drawn up as if no predicate had been answered yet, so each index is judged
        // by itself and not by its place in the list.
        const std::set<AEIndexablePredicate*> noneSatisfied;
        for (quarn_uint32 position = 0; position < list->GetCount(); ++position)
        {
            DSIExtIndexMetadata* index = list->GetIndexMetadata(position);
            QUARN_ASSERT(index);
            if (!index->IsUsable())
            {
                continue;
            }
            if (isDmlTarget && (0 == GetDmlIndexUsage(in_table, index)))
            {
                continue;
            }
            const bool covered = IndexIncludesAllNeededColumns(in_table, index);
            // An index that lacks a needed column must lead back to the table's rows, so without
            // table bookmarks it cannot serve the read.
            if (!covered && !index->CanProduceTableBookmarks())
            {
                continue;
            }
            ETIndexUsagePlan plan;
            if (!GetPredicateUsagePlanForIndex(in_table, index, in_predicates, noneSatisfied, plan))
            {
                // No seek is possible here. An index that holds all needed columns can still be
                // read from end to end in place of the table when the caller allows a full scan;
                // it then stays a candidate with a plan of size 0.
                if (!(covered && in_fullScan))
                {
                    continue;
                }
                plan.clear();
            }
            QUARN_ASSERT(plan.size() <= MAX_PLAN_LENGTH);
            usable.emplace_back(index, static_cast<quarn_uint16>(plan.size()),
                                GetScreeningPredicates(in_table, index, in_booleanExprs), covered);
        }
        std::sort(usable.begin(), usable.end(),
                  [](const ProspectiveIndexUsageInfo& in_left, const ProspectiveIndexUsageInfo& in_right) {
                      return in_left.RanksBefore(in_right);
                  });
        return usable;
    }

    // Walks the key columns in order and picks the best predicate for each. The plan goes on while
    // the picks are equalities or IS NULL and ends with the first other kind. For the key (a, b,
    // c) and a = 1 AND b > 5 AND c = 3 it holds the predicates on a and b; the one on c is not
    // used. When the index cannot be sought, the result is false and the plan is empty.
    bool ETIndexUsage::GetPredicateUsagePlanForIndex(AETable* in_table, DSIExtIndexMetadata* in_index,
                                                     const AEIndexablePredicateList& in_predicates,
                                                     const std::set<AEIndexablePredicate*>& in_satisfied,
                                                     ETIndexUsagePlan& out_plan)
    {
        QUARN_ASSERT(in_table);
        out_plan.clear();
        const std::vector<DSIExtIndexColumn>& keyColumns = in_index->GetIndexColumns();
        QUARN_ASSERT(keyColumns.size() <= MAX_PLAN_LENGTH);
        for (size_t i = 0; i < keyColumns.size(); ++i)
        {
            const quarn_uint16 position = static_cast<quarn_uint16>(i);
            const quarn_uint16 column = FindIndexOfColumn(in_table, const_cast<DSIExtIndexColumn&>(keyColumns[i]));
            quarn_uint32 allowed = AE_IDXPRED_EQUALITY;
            if (in_index->SupportsNullKeySeek(position))
            {
                allowed |= AE_IDXPRED_IS_NULL;
            }
            for (const ColumnConditionKind& pair : g_columnConditionKinds)
            {
                if (in_index->SupportsColumnCondition(pair.m_condition, position))
                {
                    allowed |= pair.m_predicate;
                }
            }
            AEIndexablePredicate* best =
                GetBestPredicateForIndexColumn(in_predicates, in_satisfied, in_table, column, allowed);
            if (nullptr == best)
            {
                // An index never seeks without a predicate on its first key column.
                if ((0 < i) && in_index->SupportsPartialKeySeek())
                {
                    // The plan keeps the leading columns found so far: for the key (a, b) with
                    // only a = 1 given, it has one entry. An index that does not support a partial
                    // key gets no plan in that case.
                    return true;
                }
                out_plan.clear();
                return false;
            }
            QUARN_ASSERT(best->GetIndexedColumn().second == column);
            out_plan.push_back(best);
            // Index entries are ordered by their leading columns, so once a column is not fixed to
            // one value, matches on the next column no longer lie together. The plan therefore
            // ends with this predicate.
            if (!IndexablePredicateIsEquality(best))
            {
                return true;
            }
        }
        QUARN_ASSERT(out_plan.size() == keyColumns.size());
        return true;
    }

    // A result other than zero lets GetUsableIndexes keep the index for the change the table is
    // marked for. The marks are tested in the order update, upsert, delete, and the first one
    // found decides.
    quarn_uint32 ETIndexUsage::GetDmlIndexUsage(AETable* in_table, DSIExtIndexMetadata* in_index)
    {
        if (in_table->IsMarkedForUpdate())
        {
            return in_index->GetUpdateSupport();
        }
        if (in_table->IsMarkedForUpsert())
        {
            // The lowest bit does not count for an upsert: a support value of 1 becomes 0, and the
            // index is skipped, while 3 becomes 2 and the index stays usable.
            return in_index->GetUpsertSupport() & ~quarn_uint32(1);
        }
        if (in_table->IsMarkedForDelete())
        {
            return in_index->GetDeleteSupport();
        }
        return 0;
    }

    bool ETIndexUsage::IndexIncludesAllNeededColumns(AETable* in_table, DSIExtIndexMetadata* in_index)
    {
        DSI::IColumns* columns = TableColumns(in_table);
        const bool everyColumn = in_table->IsMarkedForUpsert();
        const std::set<quarn_uint16>& included = in_index->GetIncludedColumns();
        const quarn_uint16 count = columns->GetColumnCount();
        for (quarn_uint16 column = 0; column < count; ++column)
        {
            // GetDataNeeded is asked at the time of the call, so the needed columns have to be
            // settled before the indexes are ranked; a column needed only later could be absent
            // from an index already taken as covering. An upsert target needs every column,
            // whatever the table reports.
            const bool needed = everyColumn || in_table->GetTable()->GetDataNeeded(column);
            if (needed && (0 == included.count(column)))
            {
                return false;
            }
        }
        return true;
    }

    // The table's column number is found by comparing names exactly, and the first match wins. A
    // key column that the table lacks is an invalid argument, so callers have no special return
    // value to test for.
    quarn_uint16 ETIndexUsage::FindIndexOfColumn(AETable* in_table, DSIExtIndexColumn& in_column)
    {
        quarn_wstring keyName;
        in_column.GetName(keyName);
        DSI::IColumns* columns = TableColumns(in_table);
        const quarn_uint16 count = columns->GetColumnCount();
        for (quarn_uint16 column = 0; column < count; ++column)
        {
            quarn_wstring name;
            columns->GetColumn(column)->GetName(name);
            if (name == keyName)
            {
                return column;
            }
        }
        QR_THROW_INVALID_ARGUMENT();
    }

    // Judges by the types alone and not by the value: true means that some value of in_valueType
    // may not fit the column, even if the one at hand does. IsRangeEligible builds on the answer
    // false.
    bool ETIndexUsage::CanExceedColumnRange(const Support::SqlTypeMetadata& in_valueType,
                                            const Support::SqlTypeMetadata& in_columnType)
    {
        if (in_valueType.IsExactNumericType() && in_columnType.IsExactNumericType())
        {
            // Integer digits are compared: DECIMAL(5,2) has 3 and fits DECIMAL(10,4) with 6, while
            // DECIMAL(10,2) with 8 goes on to the scale check.
            if (IntegerDigits(in_valueType) <= IntegerDigits(in_columnType))
            {
                return false;
            }
            return (0 <= in_columnType.GetScale()) || (in_valueType.GetScale() <= in_columnType.GetScale());
        }
        const quarn_int16 valueType = in_valueType.GetSqlType();
        const quarn_int16 columnType = in_columnType.GetSqlType();
        if ((valueType == columnType) && (in_valueType.IsUnsigned() == in_columnType.IsUnsigned()))
        {
            return false;
        }
        if (in_valueType.IsApproximateNumericType())
        {
            return true;
        }
        const bool columnUnsigned = in_columnType.IsUnsigned();
        // A signed value may be negative, which an unsigned column cannot hold. In the integer
        // cases this alone makes the answer true, for instance for SMALLINT into an unsigned
        // INTEGER.
        const bool signedIntoUnsigned = columnUnsigned && IsSignedNumeric(in_valueType);
        const quarn_int64 leading = in_valueType.GetLengthOrIntervalPrecision();
        switch (columnType)
        {
            case SQL_BIT:
                return true;
            case SQL_TINYINT:
            case SQL_SMALLINT:
            {
                // The smallest number of digits that can pass the type's limit: two digits reach
                // 99, which a TINYINT holds, and three reach 999, which it does not. For SMALLINT,
                // four reach 9999 and five reach 99999.
                const quarn_int32 digits = (SQL_TINYINT == columnType) ? 3 : 5;
                if (in_valueType.IsIntervalType())
                {
                    return columnUnsigned || (leading >= digits);
                }
                if (in_valueType.IsExactNumericType())
                {
                    return columnUnsigned || (IntegerDigits(in_valueType) >= digits);
                }
                return signedIntoUnsigned || !IsNarrowerInteger(valueType, columnType);
            }
            case SQL_INTEGER:
            case SQL_BIGINT:
            {
                // The same reckoning: nine digits stay below the INTEGER limit of 2147483647 and
                // ten can pass it; for BIGINT, eighteen digits fit and nineteen may not.
                const quarn_int32 digits = (SQL_INTEGER == columnType) ? 10 : 19;
                if (in_valueType.IsIntervalType())
                {
                    return columnUnsigned;
                }
                if (in_valueType.IsExactNumericType())
                {
                    return columnUnsigned || (IntegerDigits(in_valueType) >= digits);
                }
                return signedIntoUnsigned || !IsNarrowerInteger(valueType, columnType);
            }
            case SQL_NUMERIC:
            case SQL_DECIMAL:
            {
                const quarn_int32 columnDigits = IntegerDigits(in_columnType);
                if (in_valueType.IsIntervalType())
                {
                    return (0 > in_columnType.GetScale()) || (leading > columnDigits);
                }
                if (0 > in_columnType.GetScale())
                {
                    return true;
                }
                const quarn_int32 needed = DigitsOfInteger(valueType);
                return (0 > needed) || (columnDigits < needed + 1);
            }
            case SQL_FLOAT:
            case SQL_REAL:
            case SQL_DOUBLE:
                if (in_valueType.IsIntervalType() || in_valueType.IsExactNumericType())
                {
                    return true;
                }
                // Integer values are taken to fit a floating-point column, while any other type
                // that gets here, character data for instance, counts as able to exceed it.
                return !in_valueType.IsIntegerType();
            default:
                return false;
        }
    }

    // Turns a plan into the object that supplies the seek conditions. Equality and IS NULL entries
    // become the leading key values, one source each in key order. A last entry of another kind
    // becomes the condition on the next key column and picks the generator's class. An empty plan,
    // which GetUsableIndexes allows for a full scan, has nothing to seek on and is refused.
    Support::AutoPtr<ETSeekConditionGenerator> ETIndexUsage::CreateSeekConditionGenerator(
        AETable* in_table, DSIExtIndexMetadata* in_index, const ETIndexUsagePlan& in_plan,
        ETMaterializer* in_materializer)
    {
        QUARN_ASSERT(in_table);
        if (in_plan.empty())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        QUARN_ASSERT(in_materializer);
        ETSeekConditionDataSources sources;
        sources.reserve(in_plan.size());
        for (auto it = in_plan.begin(); it != in_plan.end(); ++it)
        {
            AEIndexablePredicate* curr = *it;
            QUARN_ASSERT(curr);
            QUARN_ASSERT(curr->GetIndexedColumn().first == in_table);
            const quarn_uint16 column = curr->GetIndexedColumn().second;
            const AEIndexablePredicateType kind = curr->GetPredicateType();
            if (AE_IDXPRED_EQUALITY == kind)
            {
                sources.push_back(
                    CreateSeekConditionDataSource(in_table, column, curr->GetAsEqualityPredicate()->GetValue(),
                                                  in_materializer));
                continue;
            }
            if (AE_IDXPRED_IS_NULL == kind)
            {
                // A null source stands for a NULL key value. The place has to be filled, because
                // sources and key columns are matched by position.
                sources.push_back(nullptr);
                continue;
            }
            // Each case below returns or throws, so entries after this one would be lost.
            // GetPredicateUsagePlanForIndex ends its plans at the first such kind, which keeps
            // this rule.
            QUARN_ASSERT((it + 1) == in_plan.end());
            switch (kind)
            {
                case AE_IDXPRED_IS_NOT_NULL:
                    return Support::MakeAutoPtr<ETSeekConditionGenerator>(in_index, std::move(sources),
                                                                      Support::MakeAutoPtr<DSIExtSimpleColumnCondition>());
                case AE_IDXPRED_IN:
                {
                    ETSeekConditionDataSources inList;
                    for (AEValueExpr* value : curr->GetAsInPredicate()->GetInList())
                    {
                        inList.push_back(CreateSeekConditionDataSource(in_table, column, value, in_materializer));
                    }
                    // Read before the call, because std::move(sources) in the same argument list
                    // could empty the vector before its size is taken. The count is also the key
                    // position of the IN column: for a = 1 AND b IN (2, 3) on the key (a, b) it is
                    // 1, and inList has two sources.
                    const quarn_uint16 count = static_cast<quarn_uint16>(sources.size());
                    return Support::MakeAutoPtr<ETInSCG>(
                        in_index, std::move(sources), count, std::move(inList),
                        in_materializer->GetExecutorContext()->GetDataEngineContext()->GetEngineServices());
                }
                case AE_IDXPRED_PREFIX:
                    return Support::MakeAutoPtr<ETSeekConditionGenerator>(
                        in_index, std::move(sources),
                        Support::MakeAutoPtr<DSIExtColumnPrefixCondition>(curr->GetAsPrefixPredicate()->GetPrefix()));
                case AE_IDXPRED_RANGE:
                {
                    const AERangePredicate* range = curr->GetAsRangePredicate();
                    // A side without a bound keeps DSIEXT_BOUND_NONE and a null source, so kind
                    // and source have to be set together. For a >= 3 AND a < 9 the lower side is
                    // inclusive and the upper exclusive; a > 3 alone leaves the upper side unset.
                    DSIExtBoundKind lowerKind = DSIEXT_BOUND_NONE;
                    DSIExtBoundKind upperKind = DSIEXT_BOUND_NONE;
                    Support::AutoPtr<ETSeekConditionDataSource> lower;
                    Support::AutoPtr<ETSeekConditionDataSource> upper;
                    if (const AERangePredicate::Bound* bound = range->GetLowerBound())
                    {
                        lowerKind = bound->m_inclusive ? DSIEXT_BOUND_INCLUSIVE : DSIEXT_BOUND_EXCLUSIVE;
                        lower = CreateSeekConditionDataSource(in_table, column, bound->m_value, in_materializer);
                    }
                    if (const AERangePredicate::Bound* bound = range->GetUpperBound())
                    {
                        upperKind = bound->m_inclusive ? DSIEXT_BOUND_INCLUSIVE : DSIEXT_BOUND_EXCLUSIVE;
                        upper = CreateSeekConditionDataSource(in_table, column, bound->m_value, in_materializer);
                    }
                    return Support::MakeAutoPtr<ETRangeSCG>(in_index, std::move(sources), lowerKind, std::move(lower),
                                                        upperKind, std::move(upper));
                }
                default:
                    QR_THROW_LOGIC_ERROR();
            }
        }
        return Support::MakeAutoPtr<ETSeekConditionGenerator>(in_index, std::move(sources), nullptr);
    }

    // Prepares one key value for the seek: the expression is materialized, wrapped in a source
    // that converts it when its type differs from the column's, and registered with its
    // dependencies.
    Support::AutoPtr<ETSeekConditionDataSource> ETIndexUsage::CreateSeekConditionDataSource(
        AETable* in_table, quarn_uint16 in_column, AEValueExpr* in_value, ETMaterializer* in_materializer)
    {
        QUARN_ASSERT(in_table);
        QUARN_ASSERT(QR_INVALID_COLUMN_NUMBER != in_column);
        QUARN_ASSERT(in_value);
        QUARN_ASSERT(in_materializer);
        // A key value that read the sought table itself could not be known
        // before the seek.
        if (AETreeSearcher::IsRelationReferencedInSubTree(in_table, in_value))
        {
            QR_THROW_LOGIC_ERROR();
        }
        Support::SharedPtr<ETValueExpr> value(in_materializer->MaterializeValueExpr(in_value).Detach());
        const Support::SqlTypeMetadata* columnType = ColumnType(in_table, in_column);
        const Support::SqlTypeMetadata* valueType = in_value->GetMetadata();
        DSIExtExecutorContext* executor = in_materializer->GetExecutorContext();
        const bool option = IsExactlyYes(executor->GetDataEngineContext(), DSIEXT_DATAENGINE_MATERIALIZER_NULL_COMPARISONS);

        Support::AutoPtr<ETSeekConditionDataSource> source;
        // The key's bytes are compared as the column's: a value of another
        // signedness is converted like one of another type.
        if (ETMaterializerUtils::TypesMatch(columnType, valueType, false) &&
            (columnType->IsUnsigned() == valueType->IsUnsigned()))
        {
            source = Support::MakeAutoPtr<ETPlainSeekConditionDataSource>(value, valueType, option);
        }
        else
        {
            // By now the predicate has been chosen for a seek and there is no way back to a scan,
            // so a pair of types that cannot be converted for indexing is a logic error.
            if (!AEIndexUtilities::IsSupportedConversionForIndexing(*valueType, *columnType))
            {
                QR_THROW_LOGIC_ERROR();
            }
            source = Support::MakeAutoPtr<ETConvertingSeekConditionDataSource>(
                value, valueType, valueType->GetLengthOrIntervalPrecision(), columnType, executor->GetWarningListener(),
                option, in_materializer->GetParentConnection());
        }
        source->RegisterDependencies(in_value, in_table, executor->GetCurrentlyMaterializingStatement());
        return source;
    }
}
}
