// PivotColumnNameGenerator: the engine's own rule for PIVOT measure names.
#include "SQLEngine/Context/PivotColumnNameGenerator.h"

#include "SQLEngine/Context/DSIExtGeneratedNameBuilder.h"

namespace Quarn
{
namespace SQLEngine
{
    void PivotColumnNameGenerator::GenerateColumnName(Support::quarn_wstring& out_name,
                                                      const Support::quarn_wstring& in_aggrAlias,
                                                      const Support::quarn_wstring& in_pivotColumnName,
                                                      const std::vector<PSParseNode*>& in_valueNodes)
    {
        // The rule is the one for every other generated name: an explicit
        // name, else the value texts, then the suffix.
        DSIExtGeneratedNameBuilder builder;
        builder.GenerateName(out_name, in_aggrAlias, in_pivotColumnName, in_valueNodes);
    }
}
}
