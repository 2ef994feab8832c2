// AEColumnInfo: where a column reference points: its relation and the
// column's index in it.
#include "SQLEngine/AETree/Value/AEColumnInfo.h"

#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Relational/AENamedRelationalExpr.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
    AEColumnInfo::AEColumnInfo(AENamedRelationalExpr* in_namedRelationalExpr, quarn_uint16 in_colNum)
        : m_namedRelationalExpr(in_namedRelationalExpr), m_colNum(in_colNum)
    {
        if (nullptr == in_namedRelationalExpr)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }
}
}
