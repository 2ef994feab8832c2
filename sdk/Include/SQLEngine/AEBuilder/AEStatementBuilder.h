// The algebra builder's entry: the algebraic statement of a parse tree, built
// with the data engine that prepares it.  Every dynamic parameter it creates
// is registered with the data engine's context.
#pragma once

#include <memory>

namespace Quarn
{
namespace SQLEngine
{
    class AEStatement;
    class DSIExtSqlDataEngine;
    class PSParseNode;

    /// The statement of the parse tree's root; raises the builder's errors,
    /// or "SqlEngineStageNotAvailable" where the builder is not part of the
    /// build.
    std::shared_ptr<AEStatement> BuildAEStatement(PSParseNode* in_root, DSIExtSqlDataEngine* in_dataEngine);
}
}
