// AEStatements: the statement list of one SQL text.
#include "SQLEngine/AETree/Statement/AEStatements.h"

#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
    AEStatement* AEStatements::GetStatement(quarn_size_t in_index) const
    {
        if (in_index >= m_statements.size())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return m_statements[in_index].get();
    }
}
}
