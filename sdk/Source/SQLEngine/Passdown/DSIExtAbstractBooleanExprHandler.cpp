// DSIExtAbstractBooleanExprHandler: an offer goes to the operation of the
// node's kind, through the passdown visitor.
#include "SQLEngine/Passdown/DSIExtAbstractBooleanExprHandler.h"

#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/Passdown/DSIExtBooleanExprPassdownVisitor.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    bool DSIExtAbstractBooleanExprHandler::Passdown(AEBooleanExpr* in_node)
    {
        QUARN_ASSERT(nullptr != in_node);
        DSIExtBooleanExprPassdownVisitor visitor(this);
        return visitor.Passdown(in_node);
    }
}
}
