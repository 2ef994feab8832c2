// AEPivotColumnList and AEUnpivotGroupDefinitionList: the IN entries of a
// PIVOT and the groups of an UNPIVOT, in order, each element shared.
#pragma once

#include "SQLEngine/AETree/AENodeListT.h"
#include "SQLEngine/AETree/Value/AEPivotColumn.h"
#include "SQLEngine/AETree/Relational/AEUnpivotGroupDefinition.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEPivotColumnList : public AENodeListT<AENode, AEPivotColumn, Support::SharedPtr<AEPivotColumn>>
    {
    public:
        AEPivotColumnList() = default;
        ~AEPivotColumnList() override;

        void AcceptVisitor(AENodeVisitor& in_visitor) override;

        /// Clones of the elements, in order, parented to the new list.
        AEPivotColumnList* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_PIVOTCOLUMNLIST; }
        quarn_wstring GetLogString() const override;

        AEPivotColumn* GetPivotColumn(quarn_uint32 in_index) const { return m_nodes.at(in_index).Get(); }
    };

    class AEUnpivotGroupDefinitionList
        : public AENodeListT<AENode, AEUnpivotGroupDefinition, Support::SharedPtr<AEUnpivotGroupDefinition>>
    {
    public:
        AEUnpivotGroupDefinitionList() = default;
        ~AEUnpivotGroupDefinitionList() override;

        void AcceptVisitor(AENodeVisitor& in_visitor) override;

        /// Clones of the elements, in order, parented to the new list.
        AEUnpivotGroupDefinitionList* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_UNPIVOTGROUPDEFINITIONLIST; }
        quarn_wstring GetLogString() const override;

        AEUnpivotGroupDefinition* GetGroup(quarn_uint32 in_index) const { return m_nodes.at(in_index).Get(); }
    };
}
}
