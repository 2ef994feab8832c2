// AEPivotBuilder: this build does not carry the PIVOT builder yet; the
// statement stops here with the engine's stage error.
#include "SQLEngine/AEBuilder/AEPivotBuilder.h"

#include "SQLEngine/Core/QREngineStage.h"

namespace Quarn
{
namespace SQLEngine
{
    void AEPivotBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode&)
    {
        ThrowEngineStageNotAvailable(Support::quarn_wstring(u"algebra builder"));
    }
}
}
