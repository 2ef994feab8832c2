// AEDmlStatementBuilder: this build does not carry the DML statement builder yet, so the
// statement stops here with the engine's stage error (a data engine with a
// CQL fallback then sends the text to the data source as it is).
#include "SQLEngine/AEBuilder/AEDmlStatementBuilder.h"

#include "SQLEngine/Core/QREngineStage.h"

namespace Quarn
{
namespace SQLEngine
{
    void AEDmlStatementBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode&)
    {
        ThrowEngineStageNotAvailable(Support::quarn_wstring(u"algebra builder"));
    }
}
}
