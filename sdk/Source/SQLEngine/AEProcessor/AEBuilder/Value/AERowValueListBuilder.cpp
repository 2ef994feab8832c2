// AERowValueListBuilder: this build does not carry the value-expression
// builders yet; the statement stops here with the engine's stage error.
#include "SQLEngine/AEBuilder/AERowValueListBuilder.h"

#include "SQLEngine/Core/QREngineStage.h"

namespace Quarn
{
namespace SQLEngine
{
    void AERowValueListBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode&)
    {
        ThrowEngineStageNotAvailable(Support::quarn_wstring(u"algebra builder"));
    }
}
}
