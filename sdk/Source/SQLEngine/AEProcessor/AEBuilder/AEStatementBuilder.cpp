// The algebra builder's entry.  This build carries no algebra builder, so a
// statement that the parser accepts stops here with a clear engine error (a
// data engine with a CQL fallback then sends it to the data source as it is).
#include "SQLEngine/AEBuilder/AEStatementBuilder.h"

#include "SQLEngine/Core/QREngineStage.h"

namespace Quarn
{
namespace SQLEngine
{
    std::shared_ptr<AEStatement> BuildAEStatement(PSParseNode*, DSIExtSqlDataEngine*)
    {
        ThrowEngineStageNotAvailable(Support::quarn_wstring(u"algebra builder"));
    }
}
}
