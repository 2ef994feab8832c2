// AETopNSort: the first rows of a sorted input (ORDER BY with TOP, TOP ...
// PERCENT, or a limit that skips rows). Unlike a TOP node, its count and its
// skip count are children: 1 the count, 2 the skip count when there is one.
#pragma once

#include "SQLEngine/AETree/Relational/AESort.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"

namespace Quarn
{
namespace SQLEngine
{
    class AETopNSort : public AESort
    {
    public:
        /// Skips in_skipValueExpr rows, then keeps in_topValueExpr rows.
        AETopNSort(Support::AutoPtr<AERelationalExpr> in_operand, Support::SharedPtr<AEValueExpr> in_skipValueExpr,
                   Support::SharedPtr<AEValueExpr> in_topValueExpr, Support::AutoPtr<AESortSpecs> in_sortSpecs,
                   quarn_uint16 in_restrictedColCount);

        /// Keeps in_topValueExpr rows, or that percentage of them.
        AETopNSort(Support::AutoPtr<AERelationalExpr> in_operand, Support::SharedPtr<AEValueExpr> in_topValueExpr,
                   bool in_isPercent, Support::AutoPtr<AESortSpecs> in_sortSpecs, quarn_uint16 in_restrictedColCount);

        ~AETopNSort() override;

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AETopNSort* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_TOPNSORT; }
        quarn_wstring GetLogString() const override;
        bool IsEqual(const AENode* in_another) const override;

        quarn_uint32 GetChildCount() const override;
        const AENode* GetChild(quarn_uint32 in_index) const override;
        AENode* GetChild(quarn_uint32 in_index) override;

        const AETopNSort* GetAsTopNSort() const { return this; }
        AETopNSort* GetAsTopNSort() { return this; }

        Support::SharedPtr<AEValueExpr> GetTopValueExpr() const { return m_topValueExpr; }
        Support::SharedPtr<AEValueExpr> GetSkipValueExpr() const { return m_skipValueExpr; }
        bool IsPercent() const { return m_isPercent; }

    private:
        AETopNSort(const AETopNSort& in_other);

        void AdoptValues();

        Support::SharedPtr<AEValueExpr> m_skipValueExpr;
        Support::SharedPtr<AEValueExpr> m_topValueExpr;
        bool m_isPercent;
    };
}
}
