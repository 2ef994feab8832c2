// AEAggregate: the grouping and aggregation of a query block. Its columns are
// the entries of its aggregate list (the grouping expressions and aggregate
// functions its query scope collected); the grouping list says how rows are
// grouped and adds no columns.
#pragma once

#include <map>

#include "SQLEngine/AETree/AEQueryScope.h"
#include "SQLEngine/AETree/Relational/AEUnaryRelationalExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

namespace Quarn
{
namespace SQLEngine
{
    /// Grouping-list position to the select-list column that the grouping
    /// item names (for items written as a select-list position or alias).
    using AEGroupingMap = std::map<quarn_uint32, quarn_uint16>;

    class AEAggregate : public AEUnaryRelationalExpr
    {
    public:
        /// The grouping list may be null; the aggregate list and the scope
        /// are required. A dynamic parameter as an aggregate entry is refused.
        AEAggregate(Support::AutoPtr<AERelationalExpr> in_operand, Support::AutoPtr<AEValueList> in_groupingList,
                    const AEGroupingMap& in_groupingMap, Support::AutoPtr<AEValueList> in_aggrList,
                    AEQueryScope* in_queryScope);

        ~AEAggregate() override;

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AEAggregate* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_RX_AGGREGATE; }
        quarn_wstring GetLogString() const override;

        /// 0 the input, 1 the aggregate list, 2 the grouping list when it has entries.
        quarn_uint32 GetChildCount() const override { return HasGroupingList() ? 3 : 2; }
        const AENode* GetChild(quarn_uint32 in_index) const override;
        AENode* GetChild(quarn_uint32 in_index) override;

        /// The input and the aggregate list; the grouping list is not referred to.
        void CollectChildPointers(std::vector<AENode*>& io_pointers) override;

        quarn_uint16 GetColumnCount() override;
        DSI::IColumn* GetColumn(quarn_uint16 in_column) override;

        AE_OVERRIDE_DOWNCAST(Aggregate)

        AEValueList* GetGroupingList() const { return m_groupingList.Get(); }
        AEValueList* GetAggregateList() const { return m_aggrList.Get(); }
        AEQueryScope* GetQueryScope() const { return m_queryScope.Get(); }
        const AEGroupingMap& GetGroupingMap() const { return m_groupingMap; }
        bool HasGroupingList() const { return !m_groupingList.IsNull() && (0 < m_groupingList->GetChildCount()); }

    private:
        AEAggregate(const AEAggregate& in_other);

        /// Checks the scope and the aggregate list and parents the input and the list.
        void Initialize();

        Support::AutoPtr<AEValueList> m_groupingList;
        AEGroupingMap m_groupingMap;
        Support::AutoPtr<AEValueList> m_aggrList;
        // One count on the scope for as long as the node lives.
        Support::SharedPtr<AEQueryScope> m_queryScope;
    };
}
}
