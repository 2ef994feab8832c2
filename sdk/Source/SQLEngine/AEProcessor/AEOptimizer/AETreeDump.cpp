// The algebraic tree's debug dumps.  The tree printers come with the
// optimizer, which this build does not carry.
#include "SQLEngine/AEOptimizer/AETreeDump.h"

#include "SQLEngine/Core/QREngineStage.h"

namespace Quarn
{
namespace SQLEngine
{
    void DumpAETree(DSI::DSILog&, AEStatement*)
    {
        ThrowEngineStageNotAvailable(Support::quarn_wstring(u"algebraic tree printer"));
    }

    void WriteAETreeGraphViz(const Support::quarn_wstring&, AEStatement*)
    {
        ThrowEngineStageNotAvailable(Support::quarn_wstring(u"algebraic tree printer"));
    }
}
}
