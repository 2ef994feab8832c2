// The constraint kinds: the base refuses to be read as a kind it is not,
// and each kind copies itself.
#include "SQLEngine/Core/TableConstraint.h"
#include "Support/AutoPtr.h"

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

    Support::AutoPtr<TableConstraint> PrimaryKeyConstraint::Clone() const
    {
        return Support::MakeAutoPtr<PrimaryKeyConstraint>(GetColumns());
    }

    Support::AutoPtr<TableConstraint> UniqueConstraint::Clone() const
    {
        return Support::MakeAutoPtr<UniqueConstraint>(GetColumns());
    }
}
}
