// AERelationalExprBuilder: this build does not carry the relational expression builder yet; the
// statement stops here with the engine's stage error.
#include "SQLEngine/AEBuilder/AERelationalExprBuilder.h"

#include "SQLEngine/Core/QREngineStage.h"

namespace Quarn
{
namespace SQLEngine
{
    void AERelationalExprBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode&)
    {
        ThrowEngineStageNotAvailable(Support::quarn_wstring(u"algebra builder"));
    }
}
}
