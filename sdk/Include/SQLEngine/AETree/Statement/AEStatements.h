// AEStatements: the prepared algebraic statements of one SQL text, in order.
// The list is their only owner; a statement arrives with its own deleter, so
// code that only passes statements on needs no statement definition.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"

#include <memory>
#include <vector>

namespace Quarn
{
namespace SQLEngine
{
    class AEStatement;

    class AEStatements
    {
    public:
        AEStatements() = default;
        AEStatements(const AEStatements&) = delete;
        AEStatements& operator=(const AEStatements&) = delete;

        /// Appends a statement (not null); the list takes it over.
        void AddStatement(std::shared_ptr<AEStatement> in_statement) { m_statements.push_back(std::move(in_statement)); }

        quarn_size_t GetCount() const { return m_statements.size(); }

        /// The statement at the index, which the list keeps; an index past the
        /// last statement is an invalid argument.
        AEStatement* GetStatement(quarn_size_t in_index) const;

    private:
        std::vector<std::shared_ptr<AEStatement>> m_statements;
    };
}
}
