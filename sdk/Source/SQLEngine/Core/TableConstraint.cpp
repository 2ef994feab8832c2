// The constraint kinds: the base refuses to be read as a kind it is not,
// and each kind copies itself.
#include "SQLEngine/Core/TableConstraint.h"

#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
    PrimaryKeyConstraint* TableConstraint::GetAsPrimaryKeyConstraint()
    {
        QR_THROW_INVALID_OPERATION("GetAsPrimaryKeyConstraint");
    }

    UniqueConstraint* TableConstraint::GetAsUniqueConstraint()
    {
        QR_THROW_INVALID_OPERATION("GetAsUniqueConstraint");
    }

    std::unique_ptr<TableConstraint> PrimaryKeyConstraint::Clone() const
    {
        return std::make_unique<PrimaryKeyConstraint>(GetColumns());
    }

    std::unique_ptr<TableConstraint> UniqueConstraint::Clone() const
    {
        return std::make_unique<UniqueConstraint>(GetColumns());
    }
}
}
