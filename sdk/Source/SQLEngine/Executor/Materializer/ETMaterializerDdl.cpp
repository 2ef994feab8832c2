// ETMaterializer: the DDL entries, each through a DDL materializer made for
// the one statement.
#include "SQLEngine/Materializer/ETMaterializer.h"

#include "SQLEngine/AETree/Statement/AECreateIndex.h"
#include "SQLEngine/AETree/Statement/AECreateTable.h"
#include "SQLEngine/AETree/Statement/AECreateTableAsSelect.h"
#include "SQLEngine/AETree/Statement/AEDropIndex.h"
#include "SQLEngine/AETree/Statement/AEDropTable.h"
#include "SQLEngine/ETree/ETNode.h"
#include "SQLEngine/Materializer/ETDdlMaterializer.h"

namespace Quarn
{
namespace SQLEngine
{
// Generates the DDL entries of ETMaterializer from one macro: each makes an ETDdlMaterializer on
// the stack, gives it this object for the nested nodes, and returns the statement it builds, so no
// state is carried from one DDL statement to the next.
#define QUARN_ET_MATERIALIZE_DDL(Name, AEClass)                                    \
    Support::AutoPtr<ETStatement> ETMaterializer::Materialize##Name(AEClass* in_node) \
    {                                                                             \
        ETDdlMaterializer materializer(this);                                     \
        return materializer.Materialize(in_node);                                 \
    }
    // The first argument is pasted onto Materialize, so this defines MaterializeCreateIndex for an
    // AECreateIndex. A further kind needs a line here and its declaration in the class.
    QUARN_ET_MATERIALIZE_DDL(CreateIndex, AECreateIndex)
    QUARN_ET_MATERIALIZE_DDL(CreateTable, AECreateTable)
    QUARN_ET_MATERIALIZE_DDL(CreateTableAsSelect, AECreateTableAsSelect)
    QUARN_ET_MATERIALIZE_DDL(DropIndex, AEDropIndex)
    QUARN_ET_MATERIALIZE_DDL(DropTable, AEDropTable)
#undef QUARN_ET_MATERIALIZE_DDL
}
}
