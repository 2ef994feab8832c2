// AEUnpivotGroupDefinition: one group of an UNPIVOT: the source columns that
// feed the measure columns, and optionally the alias values that the unpivot
// columns carry for the group's rows.
#pragma once

#include "SQLEngine/AETree/AENode.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/AutoPtr.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEUnpivotGroupDefinition : public AENode, public Support::UnsafeSharedObject
    {
    public:
        /// The columns are required; the alias values may be null. The node
        /// takes both over.
        AEUnpivotGroupDefinition(Support::AutoPtr<AEValueList> in_columns, Support::AutoPtr<AEValueList> in_aliasValues);

        ~AEUnpivotGroupDefinition() override;

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AEUnpivotGroupDefinition* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_UNPIVOTGROUPDEFINITION; }
        quarn_wstring GetLogString() const override;

        /// 2 with alias values, else 1: 0 the columns, 1 the alias values.
        quarn_uint32 GetChildCount() const override { return m_childCount; }
        const AENode* GetChild(quarn_uint32 in_index) const override;
        AENode* GetChild(quarn_uint32 in_index) override;
        void CollectChildPointers(std::vector<AENode*>& io_pointers) override;

        AE_OVERRIDE_DOWNCAST(UnpivotGroupDefinition)

        bool HasAliasValues() const { return 2 == m_childCount; }
        AEValueList* GetColumns() const { return m_columns.Get(); }
        AEValueList* GetAliasValues() const { return m_aliasValues.Get(); }

    private:
        Support::AutoPtr<AEValueList> m_columns;
        Support::AutoPtr<AEValueList> m_aliasValues;
        quarn_uint32 m_childCount;
    };
}
}
