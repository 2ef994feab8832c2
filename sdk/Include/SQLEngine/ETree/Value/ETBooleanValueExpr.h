// ETBooleanValueExpr: a condition read as a BIT value: TRUE is 1, FALSE 0,
// UNKNOWN NULL.
#pragma once

#include "SQLEngine/ETree/ETNode.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETBooleanValueExpr : public ETValueExpr
    {
    public:
        /// A null condition throws the invalid-argument error.
        explicit ETBooleanValueExpr(Support::AutoPtr<ETBooleanExpr> in_predicate);

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_BOOLEAN_VALUE_EXPR; }
        quarn_size_t GetChildCount() const override { return 1; }

        /// 0 is the condition; any other index throws the invalid-argument error.
        ETNode* GetChild(quarn_size_t in_index) const override;
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETBooleanValueExpr: "); }

        void Open() override { m_predicate->Open(); }
        void Close() override { m_predicate->Close(); }
        bool IsOpen() const override { return m_predicate->IsOpen(); }

        /// The condition is not reset.
        void Reset() override {}

        /// The request must be of type SQL_BIT.
        bool RetrieveData(ETDataRequest& io_request) override;

    private:
        Support::AutoPtr<ETBooleanExpr> m_predicate;
    };
}
}
