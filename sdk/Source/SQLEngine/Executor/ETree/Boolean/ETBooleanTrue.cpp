// ETBooleanTrue: the always-true condition.
#include "SQLEngine/ETree/Boolean/ETBooleanTrue.h"

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"

namespace Quarn
{
namespace SQLEngine
{
    void ETBooleanTrue::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitBooleanTrue(this);
    }

    ETNode* ETBooleanTrue::GetChild(quarn_size_t) const { QR_THROW_INVALID_OPERATION("GetChild"); }

    quarn_wstring ETBooleanTrue::GetLogString() const { return quarn_wstring(u"ETBooleanTrue"); }
}
}
