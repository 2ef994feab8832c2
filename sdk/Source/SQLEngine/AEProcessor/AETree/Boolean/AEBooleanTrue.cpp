// AEBooleanTrue: the condition that always holds.
#include "SQLEngine/AETree/Boolean/AEBooleanTrue.h"

#include "SQLEngine/AETree/AENodeVisitor.h"

namespace Quarn
{
namespace SQLEngine
{
    // A condition without operands that just routes visitors to VisitBooleanTrue, clones itself
    // through the copy constructor and gives its name for logs.
    void AEBooleanTrue::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitBooleanTrue(this); }

    AEBooleanTrue* AEBooleanTrue::Clone() const { return new AEBooleanTrue(*this); }

    quarn_wstring AEBooleanTrue::GetLogString() const { return quarn_wstring(u"AEBooleanTrue"); }
}
}
