// The failure of a statement that needs a stage of the engine this build
// does not carry.
#include "SQLEngine/Core/QREngineStage.h"

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/Exceptions/DiagState.h"

namespace Quarn
{
namespace SQLEngine
{
    void ThrowEngineStageNotAvailable(const Support::quarn_wstring& in_stageName)
    {
        QR_THROW(QRSqlEngineException(Support::DIAG_GENERAL_ERROR, quarn_wstring(u"SqlEngineStageNotAvailable"),
                                      Support::LocalizableStringVecBuilder().AddParameter(in_stageName).GetParameters()));
    }
}
}
