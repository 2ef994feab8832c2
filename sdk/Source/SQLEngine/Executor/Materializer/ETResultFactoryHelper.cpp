// The result factories turn an optimized statement into an execution tree;
// they come with the execution-tree materializer, which this build does not
// carry, so every statement kind is refused with a clear engine error.
#include "SQLEngine/ETree/ETResultFactoryHelper.h"

#include "SQLEngine/Core/QREngineStage.h"

namespace Quarn
{
namespace SQLEngine
{
    Support::AutoPtr<ETResultFactory> ETResultFactoryHelper::CreateResultFactory(AEStatement*,
                                                                                 DSIExtExecutorContext*)
    {
        ThrowEngineStageNotAvailable(Support::quarn_wstring(u"execution-tree materializer"));
    }
}
}
