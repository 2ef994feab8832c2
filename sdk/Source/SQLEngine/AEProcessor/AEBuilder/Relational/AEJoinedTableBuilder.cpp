// AEJoinedTableBuilder: this build does not carry the joined-table builder yet; the
// statement stops here with the engine's stage error.
#include "SQLEngine/AEBuilder/AEJoinedTableBuilder.h"

#include "SQLEngine/Core/QREngineStage.h"

namespace Quarn
{
namespace SQLEngine
{
    void AEJoinedTableBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode&)
    {
        ThrowEngineStageNotAvailable(Support::quarn_wstring(u"algebra builder"));
    }
}
}
