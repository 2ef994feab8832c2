// AEQueryBuilder: this build does not carry the query builder yet, so the
// statement stops here with the engine's stage error (a data engine with a
// CQL fallback then sends the text to the data source as it is).
#include "SQLEngine/AEBuilder/AEQueryBuilder.h"

#include "SQLEngine/Core/QREngineStage.h"

namespace Quarn
{
namespace SQLEngine
{
    void AEQueryBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode&)
    {
        ThrowEngineStageNotAvailable(Support::quarn_wstring(u"algebra builder"));
    }
}
}
