// PivotColumnNameGenerator: the engine's own rule for PIVOT measure names.
#include "SQLEngine/DSIExt/PivotColumnNameGenerator.h"

#include "SQLEngine/AETree/AEPivotColumn.h"
#include "SQLEngine/DSIExt/DSIExtGeneratedNameBuilder.h"

namespace Quarn
{
namespace SQLEngine
{
    void PivotColumnNameGenerator::GenerateColumnName(Support::quarn_wstring& out_name,
                                                      const Support::quarn_wstring& in_aggrAlias,
                                                      const AEPivotColumn& in_pivotColumn,
                                                      const std::vector<PSParseNode*>& in_valueNodes)
    {
        // The rule is the one for every other generated name: an explicit
        // name, else the value texts, then the suffix.
        DSIExtGeneratedNameBuilder builder;
        builder.GenerateName(out_name, in_aggrAlias, in_pivotColumn.GetName(), in_valueNodes);
    }
}
}
