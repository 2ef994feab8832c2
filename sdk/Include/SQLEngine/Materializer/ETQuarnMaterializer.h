// ETQuarnMaterializer: the engine's materializer. It builds the relational
// kinds whose execution nodes this build carries; every other kind refuses,
// naming its operation, so a statement that needs one fails before any of
// its tree runs.
#pragma once

#include "SQLEngine/Materializer/ETMaterializer.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETQuarnMaterializer : public ETMaterializer
    {
    public:
        explicit ETQuarnMaterializer(DSIExtExecutorContext* in_context);
        ~ETQuarnMaterializer() override;

#define QUARN_ET_QUARN_BOOLEAN(Name, AEClass) Support::AutoPtr<ETBooleanExpr> Materialize##Name(AEClass* in_node) override;
#define QUARN_ET_QUARN_RELATIONAL(Name, AEClass) \
    Support::AutoPtr<ETRelationalExpr> Materialize##Name(AEClass* in_node, IPushDownContainer* in_container) override;
#define QUARN_ET_QUARN_VALUE(Name, AEClass) Support::AutoPtr<ETValueExpr> Materialize##Name(AEClass* in_node) override;
        QUARN_ET_MATERIALIZE_BOOLEAN(QUARN_ET_QUARN_BOOLEAN)
        QUARN_ET_MATERIALIZE_RELATIONAL(QUARN_ET_QUARN_RELATIONAL)
        QUARN_ET_MATERIALIZE_VALUE(QUARN_ET_QUARN_VALUE)
#undef QUARN_ET_QUARN_BOOLEAN
#undef QUARN_ET_QUARN_RELATIONAL
#undef QUARN_ET_QUARN_VALUE

        Support::AutoPtr<ETRelationalExpr> MaterializeUnpivot(AEUnpivot* in_node) override;
        Support::AutoPtr<ETRelationalExpr> MaterializeProcedure(AEProcedure* in_node) override;
        Support::AutoPtr<ETSetClause> MaterializeSetClause(AESetClause* in_node) override;

        /// Raises "SqlEngineStageNotAvailable", naming the kind, when the tree
        /// holds a node whose execution node this build does not carry, and
        /// "CommonTableExprNotSupported" (42000), naming it, when it reads a
        /// common table expression of a WITH clause.
        static void CheckExecutable(AENode* in_root);

    private:
        [[noreturn]] static void RefuseKind(const char16_t* in_kind);
    };
}
}
