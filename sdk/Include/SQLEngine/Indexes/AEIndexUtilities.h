// AEIndexUtilities: which conjuncts of a table's filter an index seek can
// serve, and which value types a seek may convert to a key column's type.
#pragma once

#include <vector>

#include "SQLEngine/Indexes/AEIndexablePredicate.h"

namespace Quarn
{
namespace Support
{
    class SqlTypeMetadata;
}

namespace SQLEngine
{
    class AEBooleanExpr;
    class AERelationalExpr;

    class AEIndexUtilities
    {
    public:
        AEIndexUtilities() = delete;

        /// Appends to io_predicates a predicate for every conjunct that
        /// constrains one bare column of in_relation in an index-usable form;
        /// the tree is not changed. Every conjunct is the source of at most one
        /// predicate. A null conjunct raises the invalid-argument error; a LIKE
        /// with a bad escape raises "InvalidEscapeChar" or "InvalidEscapeSequence".
        static void ExtractIndexablePredicates(AERelationalExpr* in_relation,
                                               const std::vector<AEBooleanExpr*>& in_conjuncts,
                                               AEIndexablePredicateList& io_predicates);

        /// Whether a seek may convert a value of in_valueType to in_columnType.
        static bool IsSupportedConversionForIndexing(const Support::SqlTypeMetadata& in_valueType,
                                                     const Support::SqlTypeMetadata& in_columnType);
    };
}
}
