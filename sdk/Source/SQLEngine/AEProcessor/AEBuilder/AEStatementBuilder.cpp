// The algebra builder's entry: a statement builder over the data engine runs
// once over the statement node of the parse tree.
#include "SQLEngine/AEBuilder/AEStatementBuilder.h"

#include "SQLEngine/AETree/Statement/AEStatement.h"

namespace Quarn
{
namespace SQLEngine
{
    std::shared_ptr<AEStatement> BuildAEStatement(PSParseNode* in_root, DSIExtDataSource* in_dataEngine)
    {
        AEStatementBuilder builder(in_dataEngine);
        Support::AutoPtr<AEStatement> built = builder.Build(in_root);
        return std::shared_ptr<AEStatement>(built.Detach());
    }
}
}
