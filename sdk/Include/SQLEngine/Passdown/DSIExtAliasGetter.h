// DSIExtAliasGetter: the alias a select-list value carries (its AS name), for
// the projection passdown, which hands it to the data source with the value.
#pragma once

#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEValueExpr;

    class DSIExtAliasGetter
    {
    public:
        explicit DSIExtAliasGetter(const AEValueExpr* in_expression);

        bool HasAlias() const { return m_hasAlias; }

        /// The null string without an alias.
        const Support::quarn_wstring& GetAlias() const { return m_alias; }

    private:
        bool m_hasAlias;
        Support::quarn_wstring m_alias;
    };
}
}
