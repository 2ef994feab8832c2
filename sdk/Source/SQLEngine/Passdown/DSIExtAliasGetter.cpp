// The alias of a select-list value: the name of the rename node above it.
#include "SQLEngine/Passdown/DSIExtAliasGetter.h"

#include "SQLEngine/AETree/AENodeType.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    DSIExtAliasGetter::DSIExtAliasGetter(const AEValueExpr* in_expression) : m_hasAlias(false)
    {
        QUARN_ASSERT(nullptr != in_expression);
        AENode* parent = in_expression->GetParent();
        // Having no alias is a normal outcome: m_hasAlias stays false and m_alias is not filled,
        // so the flag has to be checked first.
        if ((nullptr == parent) || (AE_NT_VX_RENAME != parent->GetNodeType()))
        {
            return;
        }
        AENode* grandParent = parent->GetParent();
        // Renames are expected not to nest, so the nearest one settles the name.
        QUARN_ASSERT((nullptr == grandParent) || (AE_NT_VX_RENAME != grandParent->GetNodeType()));
        AEValueExpr* rename = dynamic_cast<AEValueExpr*>(parent);
        QUARN_ASSERT(nullptr != rename);
        rename->GetName(m_alias);
        // Set last, once the name has been fetched.
        m_hasAlias = true;
    }
}
}
