// ETNodeVisitor: every visit of the execution tree's nodes refuses unless
// a visitor overrides it.
#include "SQLEngine/ETree/ETNodeVisitor.h"

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/ETNode.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"

namespace Quarn
{
namespace SQLEngine
{
#define QUARN_ET_DEFINE_VISIT(Name, Type) \
    void ETNodeVisitor::Visit##Name(Type* in_node) { DefaultVisit(in_node); }
    QUARN_ET_VISIT_OPERATIONS(QUARN_ET_DEFINE_VISIT)
#undef QUARN_ET_DEFINE_VISIT

    void ETNodeVisitor::DefaultVisit(ETNode*) { QR_THROW_INVALID_OPERATION("DefaultVisit"); }
}
}
