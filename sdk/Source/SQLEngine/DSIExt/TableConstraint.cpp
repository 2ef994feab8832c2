// TableConstraint: the failing typed accessors of the base.
#include "SQLEngine/DSIExt/TableConstraint.h"

#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
    const PrimaryKeyConstraint* TableConstraint::GetAsPrimaryKeyConstraint() const
    {
        QR_THROW_INVALID_OPERATION("GetAsPrimaryKeyConstraint");
    }

    const UniqueConstraint* TableConstraint::GetAsUniqueConstraint() const
    {
        QR_THROW_INVALID_OPERATION("GetAsUniqueConstraint");
    }
}
}
