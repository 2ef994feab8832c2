// AEPrefixPredicate: the column starts with a LIKE pattern's prefix.
#include "SQLEngine/Indexes/AEPrefixPredicate.h"

#include "SQLEngine/AETree/Boolean/AELikePredicate.h"
#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    // Hands back the same reference, so the check can run inside the member initialiser. An empty
    // prefix is refused because every string starts with it and it would narrow nothing.
    const Support::quarn_wstring& CheckedPrefix(const Support::quarn_wstring& in_prefix)
    {
        if (0 == in_prefix.GetLength())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return in_prefix;
    }
}

    // The base is constructed first, so a null LIKE node or a bad column throws before the prefix
    // is looked at.
    AEPrefixPredicate::AEPrefixPredicate(AELikePredicate* in_like, AERelationalExpr* in_relation, quarn_uint16 in_column,
                                         const Support::quarn_wstring& in_prefix, bool in_isExact)
        : AEIndexablePredicate(AE_IDXPRED_PREFIX, in_like, in_relation, in_column),
          m_prefix(CheckedPrefix(in_prefix)),
          m_isExact(in_isExact)
    {
    }
}
}
