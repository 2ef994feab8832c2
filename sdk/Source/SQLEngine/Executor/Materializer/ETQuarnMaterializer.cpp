// ETQuarnMaterializer: the kinds without execution nodes in this build refuse.
#include "SQLEngine/ETree/ETQuarnMaterializer.h"

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/ETNode.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/ETSetClause.h"

namespace Quarn
{
namespace SQLEngine
{
    ETQuarnMaterializer::ETQuarnMaterializer(DSIExtExecutorContext* in_context) : ETMaterializer(in_context) {}

    ETQuarnMaterializer::~ETQuarnMaterializer() = default;

#define QUARN_ET_REFUSE_BOOLEAN(Name, AEClass)                                              \
    Support::AutoPtr<ETBooleanExpr> ETQuarnMaterializer::Materialize##Name(AEClass* in_node) \
    {                                                                                       \
        QUARN_ASSERT(in_node);                                                              \
        QR_THROW_INVALID_OPERATION("Materialize" #Name);                                    \
    }
#define QUARN_ET_REFUSE_RELATIONAL(Name, AEClass)                                                               \
    Support::AutoPtr<ETRelationalExpr> ETQuarnMaterializer::Materialize##Name(AEClass* in_node, IPushDownContainer*) \
    {                                                                                                           \
        QUARN_ASSERT(in_node);                                                                                  \
        QR_THROW_INVALID_OPERATION("Materialize" #Name);                                                        \
    }
#define QUARN_ET_REFUSE_VALUE(Name, AEClass)                                              \
    Support::AutoPtr<ETValueExpr> ETQuarnMaterializer::Materialize##Name(AEClass* in_node) \
    {                                                                                     \
        QUARN_ASSERT(in_node);                                                            \
        QR_THROW_INVALID_OPERATION("Materialize" #Name);                                  \
    }
    QUARN_ET_MATERIALIZE_BOOLEAN(QUARN_ET_REFUSE_BOOLEAN)
    QUARN_ET_MATERIALIZE_RELATIONAL(QUARN_ET_REFUSE_RELATIONAL)
    QUARN_ET_MATERIALIZE_VALUE(QUARN_ET_REFUSE_VALUE)
#undef QUARN_ET_REFUSE_BOOLEAN
#undef QUARN_ET_REFUSE_RELATIONAL
#undef QUARN_ET_REFUSE_VALUE

    Support::AutoPtr<ETRelationalExpr> ETQuarnMaterializer::MaterializeUnpivot(AEUnpivot* in_node)
    {
        QUARN_ASSERT(in_node);
        QR_THROW_INVALID_OPERATION("MaterializeUnpivot");
    }

    Support::AutoPtr<ETRelationalExpr> ETQuarnMaterializer::MaterializeProcedure(AEProcedure* in_node)
    {
        QUARN_ASSERT(in_node);
        QR_THROW_INVALID_OPERATION("MaterializeProcedure");
    }

    Support::AutoPtr<ETSetClause> ETQuarnMaterializer::MaterializeSetClause(AESetClause* in_node)
    {
        QUARN_ASSERT(in_node);
        QR_THROW_INVALID_OPERATION("MaterializeSetClause");
    }
}
}
