// Parameter typing and description.  Parameter nodes only come from the
// algebra builder, which this build does not carry: reaching here means a
// statement got past a stage it cannot have passed.
#include "SQLEngine/AETree/AEParameterAccess.h"

#include "SQLEngine/Core/QREngineStage.h"

namespace Quarn
{
namespace SQLEngine
{
    void SettleParameterMetadata(AEParameter*)
    {
        ThrowEngineStageNotAvailable(Support::quarn_wstring(u"parameter typing"));
    }

    void DescribeParameter(AEParameter*, DSI::IParameterDescriptions*)
    {
        ThrowEngineStageNotAvailable(Support::quarn_wstring(u"parameter typing"));
    }
}
}
