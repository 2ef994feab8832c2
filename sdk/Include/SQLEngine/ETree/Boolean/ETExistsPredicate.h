// ETExistsPredicate: EXISTS (subquery). TRUE when the subquery yields a row,
// FALSE when it yields none, never UNKNOWN; no value of the row is read.
#pragma once

#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/ETUnaryExprT.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    using ETRelationalUnaryBooleanExpr = ETUnaryExprT<ETBooleanExpr, ETRelationalExpr, Support::AutoPtr<ETRelationalExpr>>;

    class ETExistsPredicate final : public ETRelationalUnaryBooleanExpr
    {
    public:
        /// Takes the subquery over; a null one throws the invalid-argument error.
        explicit ETExistsPredicate(Support::AutoPtr<ETRelationalExpr> in_subQuery);

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_EXISTS_PREDICATE; }
        quarn_wstring GetLogString() const override;

        /// Opens the subquery forward only for at most one row.
        void Open() override;

        /// Starts the subquery again and moves it once.
        ETBoolean Evaluate() override;
    };
}
}
