// ETSetClauseList: the SET clauses of an UPDATE, in order.
#pragma once

#include "SQLEngine/ETree/Statement/ETSetClause.h"

namespace Quarn
{
namespace SQLEngine
{
    /// Neither opened nor closed: only a holder of the clauses.
    class ETSetClauseList : public ETNode
    {
    public:
        ETSetClauseList() = default;

        /// A null clause throws the invalid-argument error.
        void AppendNode(Support::SharedPtr<ETSetClause> in_clause);

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_SET_CLAUSE_LIST; }
        quarn_size_t GetChildCount() const override { return m_nodes.size(); }

        /// An index past the last clause is an assertion failure.
        ETSetClause* GetChild(quarn_size_t in_index) const override;
        quarn_wstring GetLogString() const override;

    private:
        std::vector<Support::SharedPtr<ETSetClause>> m_nodes;
    };
}
}
