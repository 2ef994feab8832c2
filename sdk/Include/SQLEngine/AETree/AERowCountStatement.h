// AERowCountStatement: the base of the statements whose result is a count of
// affected rows (INSERT, UPDATE, DELETE, MERGE, the DDL statements).
#pragma once

#include "SQLEngine/AETree/Statement/AEStatement.h"

namespace Quarn
{
namespace SQLEngine
{
    class AERowCountStatement : public AEStatement
    {
    public:
        AERowCountStatement* Clone() const override = 0;

        AE_OVERRIDE_DOWNCAST(RowCountStatement)

    protected:
        AERowCountStatement() = default;
        AERowCountStatement(const AERowCountStatement& in_other) = default;
    };
}
}
