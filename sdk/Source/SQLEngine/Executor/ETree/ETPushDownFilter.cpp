// ETPushDownFilter: the holder of one pushed-down conjunct.
#include "SQLEngine/ETree/ETPushDownFilter.h"

#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
    ETPushDownFilter::ETPushDownFilter(AEBooleanExpr* in_filter) : m_filter(in_filter)
    {
        if (nullptr == m_filter)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }
}
}
