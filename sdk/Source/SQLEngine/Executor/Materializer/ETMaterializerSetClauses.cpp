// ETMaterializer: the SET list of an UPDATE.
#include "SQLEngine/Materializer/ETMaterializer.h"

#include "SQLEngine/AETree/Statement/AESetClause.h"
#include "SQLEngine/AETree/Statement/AESetClauseList.h"
#include "SQLEngine/ETree/Statement/ETSetClause.h"
#include "SQLEngine/ETree/Statement/ETSetClauseList.h"

namespace Quarn
{
namespace SQLEngine
{
    // Materializes the SET clauses one by one through MaterializeSetClause and appends them in
    // their source order; an empty list gives an empty ETSetClauseList, not null.
    Support::AutoPtr<ETSetClauseList> ETMaterializer::MaterializeSetClauseList(AESetClauseList* in_list)
    {
        QUARN_ASSERT(in_list);
        Support::AutoPtr<ETSetClauseList> list(new ETSetClauseList());
        // The count is read anew before every clause.
        for (quarn_uint32 i = 0; i < in_list->GetChildCount(); ++i)
        {
            Support::AutoPtr<ETSetClause> clause = MaterializeSetClause(in_list->GetClause(i));
            // Detach hands the clause from its AutoPtr to the SharedPtr the list takes, so it is
            // not freed twice.
            list->AppendNode(Support::SharedPtr<ETSetClause>(clause.Detach()));
        }
        return list;
    }
}
}
