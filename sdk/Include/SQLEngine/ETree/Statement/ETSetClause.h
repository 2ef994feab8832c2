// ETSetClause: one assignment of an UPDATE's SET list (the target column and
// the value); ETSetClauseList holds them in order.
#pragma once

#include <vector>

#include "SQLEngine/ETree/ETNode.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETSetClause : public ETValueExpr
    {
    public:
        /// Shares the value; a null value throws the invalid-argument error.
        ETSetClause(quarn_uint16 in_columnIndex, Support::SharedPtr<ETValueExpr> in_value);

        /// The position of the target in the target table's columns.
        quarn_uint16 GetColumnIndex() const { return m_columnIndex; }

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_SET_CLAUSE; }
        quarn_size_t GetChildCount() const override { return 1; }

        /// Child 0 is the value; any other index throws the invalid-argument error.
        ETNode* GetChild(quarn_size_t in_index) const override;
        quarn_wstring GetLogString() const override;

        void Open() override { m_operand->Open(); }
        void Close() override { m_operand->Close(); }
        void Reset() override { m_operand->Reset(); }
        bool IsOpen() const override { return m_operand->IsOpen(); }
        bool RetrieveData(ETDataRequest& io_request) override { return m_operand->RetrieveData(io_request); }

    private:
        Support::SharedPtr<ETValueExpr> m_operand;
        quarn_uint16 m_columnIndex;
    };
}
}
