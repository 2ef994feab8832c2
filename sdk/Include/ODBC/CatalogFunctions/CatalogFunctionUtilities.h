// CatalogFunctionUtilities: the checks of a catalog function's arguments
// before the data engine is asked: null arguments, the connection's name
// length limits (search patterns counted as the names they can match), and
// catalogs or schemas given to a data source without them; and the filter
// that stands in for a null catalog.
#pragma once

#include <vector>

#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/Variant.h"

namespace Quarn
{
namespace ODBC
{
    class Statement;

    namespace CatalogFunctionUtilities
    {
        /// Raises the first check that fails (HY009, HY090, 22019).
        void ValidateParametersForCatalogFunction(Statement& in_statement, quarn_int32 in_catalogFunctionId,
                                                  const std::vector<Support::Variant>& in_arguments,
                                                  bool in_isMetadataId);

        /// Raises HYC00 when a catalog or schema is given to a data source without them.
        void CheckOptionalFeaturesSupportedForCatalogFunction(Statement& in_statement, quarn_int32 in_catalogFunctionId,
                                                              const std::vector<Support::Variant>& in_arguments,
                                                              bool in_isMetadataId);

        /// The connection's current catalog, with the search-pattern
        /// characters escaped when asked.
        Support::quarn_wstring GetFilterForNullCatalog(quarn_int32 in_catalogFunctionId, Statement& in_statement,
                                                       bool in_escape);

        /// Whether the argument of the column tag is a pattern; never for the
        /// catalog and table-type lists.
        bool IsPatternArgument(quarn_int32 in_catalogFunctionId, quarn_int32 in_columnTag);

        /// The characters a search pattern stands for at least (an escaped
        /// character counts one, "%" none); 22019 unless the escape is one character.
        quarn_int32 GetPatternLength(const Support::quarn_wstring& in_pattern, const Support::quarn_wstring& in_escape);
    }
}
}
