// AEDdlStatementBuilder: this build does not carry the DDL statement builder yet, so the
// statement stops here with the engine's stage error (a data engine with a
// CQL fallback then sends the text to the data source as it is).
#include "SQLEngine/AEBuilder/AEDdlStatementBuilder.h"

#include "SQLEngine/Core/QREngineStage.h"

namespace Quarn
{
namespace SQLEngine
{
    void AEDdlStatementBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode&)
    {
        ThrowEngineStageNotAvailable(Support::quarn_wstring(u"algebra builder"));
    }
}
}
