// AESort: the rows of its input in the order of its sort keys (ORDER BY). It
// may expose only the leading input columns, while its keys may name any
// input column, so that an ORDER BY key need not be an output column.
#pragma once

#include <vector>

#include "SQLEngine/AETree/Relational/AEUnaryRelationalExpr.h"

namespace Quarn
{
namespace SQLEngine
{
    /// One sort key: an input column and its direction.
    struct AESortSpec
    {
        quarn_uint16 m_column = 0;
        bool m_isAscending = true;

        bool operator==(const AESortSpec& in_other) const
        {
            return (m_column == in_other.m_column) && (m_isAscending == in_other.m_isAscending);
        }
    };

    using AESortSpecs = std::vector<AESortSpec>;

    class AESort : public AEUnaryRelationalExpr
    {
    public:
        /// A restricted count of 0 exposes every input column. A key on a
        /// column the input does not have is the statement's error.
        AESort(Support::AutoPtr<AERelationalExpr> in_operand, Support::AutoPtr<AESortSpecs> in_sortSpecs,
               quarn_uint16 in_restrictedColCount);

        ~AESort() override;

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AESort* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_SORT; }
        quarn_wstring GetLogString() const override;

        /// Sorts by other keys, or exposing other columns, are other sorts.
        bool IsEqual(const AENode* in_another) const override;

        quarn_uint16 GetColumnCount() override;
        DSI::IColumn* GetColumn(quarn_uint16 in_column) override;

        AE_OVERRIDE_DOWNCAST(Sort)

        const AESortSpecs& GetSortSpecs() const { return *m_sortSpecs; }
        quarn_uint16 GetRestrictedColCount() const { return m_restrictedColCount; }

    protected:
        /// Copies the keys and the count; the semantic check is not repeated.
        AESort(const AESort& in_other);

    private:
        Support::AutoPtr<AESortSpecs> m_sortSpecs;
        quarn_uint16 m_restrictedColCount;
    };
}
}
