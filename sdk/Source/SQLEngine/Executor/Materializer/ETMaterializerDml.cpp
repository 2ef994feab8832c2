// ETMaterializer: the DML entries, each through a DML materializer made for
// the one statement.
#include "SQLEngine/Materializer/ETMaterializer.h"

#include "SQLEngine/AETree/Statement/AEInsert.h"
#include "SQLEngine/AETree/Statement/AEInsertDefaults.h"
#include "SQLEngine/AETree/Statement/AEModifiedRows.h"
#include "SQLEngine/AETree/Statement/AESearchedDelete.h"
#include "SQLEngine/AETree/Statement/AESearchedUpdate.h"
#include "SQLEngine/AETree/Statement/AESearchedUpsert.h"
#include "SQLEngine/ETree/ETNode.h"
#include "SQLEngine/Materializer/ETDmlMaterializer.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
// Generates the DML entries of ETMaterializer from one macro: each asserts its node, makes a
// temporary ETDmlMaterializer that refers back to this object, and returns the statement it
// builds. The temporary lasts until the return expression is evaluated, so the statements share
// nothing through it.
#define QUARN_ET_MATERIALIZE_DML(Name, AEClass)                                            \
    Support::AutoPtr<ETStatement> ETMaterializer::Materialize##Name(AEClass* in_node)      \
    {                                                                                      \
        QUARN_ASSERT(in_node && "in_node");                                                \
        return ETDmlMaterializer(this).Materialize(in_node);                               \
    }
    // The first argument completes the method name, here MaterializeInsert, and the second is the
    // node class it takes. Each line needs a matching declaration in the class.
    QUARN_ET_MATERIALIZE_DML(Insert, AEInsert)
    QUARN_ET_MATERIALIZE_DML(InsertDefaults, AEInsertDefaults)
    QUARN_ET_MATERIALIZE_DML(SearchedDelete, AESearchedDelete)
    QUARN_ET_MATERIALIZE_DML(SearchedUpdate, AESearchedUpdate)
    QUARN_ET_MATERIALIZE_DML(SearchedUpsert, AESearchedUpsert)
    QUARN_ET_MATERIALIZE_DML(ModifiedRows, AEModifiedRows)
#undef QUARN_ET_MATERIALIZE_DML
}
}
