// PivotColumnNameGenerator: names the measure columns of a PIVOT, one for each
// pair of an aggregate function and an entry of the IN list. A data engine that
// names them otherwise replaces the generator through its custom-behaviour
// provider.
#pragma once

#include "Support/PlatformAbstraction/quarn_wstring.h"

#include <vector>

namespace Quarn
{
namespace SQLEngine
{
    class PSParseNode;

    class PivotColumnNameGenerator
    {
    public:
        virtual ~PivotColumnNameGenerator() = default;

        /// The entry's own name when it has one, else the texts of the value
        /// nodes joined by "_" (a non-terminal printed back as SQL, a quoted
        /// literal without its quotes); then "_" and the aggregate's alias
        /// when the alias is not the null string.
        virtual void GenerateColumnName(Support::quarn_wstring& out_name, const Support::quarn_wstring& in_aggrAlias,
                                        const Support::quarn_wstring& in_pivotColumnName,
                                        const std::vector<PSParseNode*>& in_valueNodes);
    };
}
}
