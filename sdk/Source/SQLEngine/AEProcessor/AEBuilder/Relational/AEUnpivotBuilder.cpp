// AEUnpivotBuilder: this build does not carry the UNPIVOT builder yet; the
// statement stops here with the engine's stage error.
#include "SQLEngine/AEBuilder/AEUnpivotBuilder.h"

#include "SQLEngine/Core/QREngineStage.h"

namespace Quarn
{
namespace SQLEngine
{
    void AEUnpivotBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode&)
    {
        ThrowEngineStageNotAvailable(Support::quarn_wstring(u"algebra builder"));
    }
}
}
