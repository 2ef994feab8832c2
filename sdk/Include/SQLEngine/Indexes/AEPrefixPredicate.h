// AEPrefixPredicate: the column starts with a text taken from a LIKE
// pattern (escapes removed). Exact when the pattern is the prefix followed
// by percent signs only; otherwise the LIKE must still screen the rows.
#pragma once

#include "SQLEngine/Indexes/AEIndexablePredicate.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace SQLEngine
{
    class AELikePredicate;

    class AEPrefixPredicate : public AEIndexablePredicate
    {
    public:
        /// An empty prefix raises the invalid-argument error.
        AEPrefixPredicate(AELikePredicate* in_like, AERelationalExpr* in_relation, quarn_uint16 in_column,
                          const Support::quarn_wstring& in_prefix, bool in_isExact);

        bool RequiresResidualFilter() const override { return !m_isExact; }

        AEPrefixPredicate* GetAsPrefixPredicate() override { return this; }
        using AEIndexablePredicate::GetAsPrefixPredicate;

        const Support::quarn_wstring& GetPrefix() const { return m_prefix; }
        bool IsExact() const { return m_isExact; }

    private:
        Support::quarn_wstring m_prefix;
        bool m_isExact;
    };
}
}
