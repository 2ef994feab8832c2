// The errors raised by the node templates.
#include "SQLEngine/AETree/AETemplateChecks.h"

#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
namespace detail
{
    // The caller passes its own file and line, so the error names the place of the failed check
    // and not this function.
    void ThrowTemplateInvalidArgument(const char* in_file, int in_line)
    {
        QR_THROW(QRInvalidArgumentException(QU_EK_INVALID_ARG, Support::MakeInvalidArgumentParameters(in_file, in_line)));
    }

    // Works likewise, with the refused operation's name added.
    void ThrowTemplateInvalidOperation(const char* in_operation, const char* in_file, int in_line)
    {
        QR_THROW(QRInvalidOperationException(
            QU_EK_INVALID_OPR, Support::MakeInvalidOperationParameters(in_operation, in_file, in_line)));
    }
}
}
}
