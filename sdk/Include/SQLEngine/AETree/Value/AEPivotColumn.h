// AEPivotColumn: one entry of a PIVOT's IN list: the values that select it
// (one per FOR column) and the entry's name, when it was written with one.
#pragma once

#include "SQLEngine/AETree/AENode.h"
#include "SQLEngine/AETree/AEUnaryExprT.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace SQLEngine
{
    using AEPivotColumnBase = AEUnaryExprT<AENode, AEValueList, Support::SharedPtr<AEValueList>>;

    class AEPivotColumn : public AEPivotColumnBase, public Support::UnsafeSharedObject
    {
    public:
        /// The value list is required; the entry starts without a name.
        explicit AEPivotColumn(Support::SharedPtr<AEValueList> in_values);

        ~AEPivotColumn() override;

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AEPivotColumn* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_PIVOTCOLUMN; }
        quarn_wstring GetLogString() const override;

        /// An empty name is an invalid argument and changes nothing.
        void SetName(const quarn_wstring& in_name);

        /// Null when the entry has no name.
        const quarn_wstring& GetName() const { return m_name; }

    private:
        quarn_wstring m_name;
    };
}
}
