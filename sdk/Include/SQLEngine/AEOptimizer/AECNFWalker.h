// AECNFWalker: walks the clauses of a conjunction (a tree of AND nodes over
// clauses) from left to right and cuts the clause it stands on out of the
// tree.  Removal keeps the other clauses in their order and leaves the next
// clause of the walk where it was, so clause numbers taken in one walk still
// name the same clauses in a second walk after Reset.  The walker owns
// nothing: the condition stays in the caller's owning pointer, which it
// updates when the root changes.
#pragma once

#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace SQLEngine
{
    class AECNFWalker
    {
    public:
        /// "InvalidArgument" when the pointer holds no condition.
        explicit AECNFWalker(Support::AutoPtr<AEBooleanExpr>& io_expression);

        AECNFWalker(const AECNFWalker&) = delete;
        AECNFWalker& operator=(const AECNFWalker&) = delete;

        /// The clauses of the condition as it is now.
        quarn_uint32 GetClauseCount() const;

        bool HasMoreClauses() const { return nullptr != m_nextClause; }

        /// "InvalidOperation" at the end of the walk.
        AEBooleanExpr* GetNextClause();

        /// Cuts the current clause out; out_removed receives the clause, or
        /// its former parent AND node holding the clause alone (deleting
        /// either deletes the clause).  "InvalidOperation" without a current
        /// clause.
        void RemoveCurClause(Support::AutoPtr<AEBooleanExpr>& out_removed);

        /// Ends the walk and deletes the whole condition.
        void RemoveAllClauses();

        /// Starts the walk again at the leftmost clause.
        void Reset();

        static quarn_uint32 CountClause(const AEBooleanExpr* in_node);
        static AEBooleanExpr* FindLeftMostClause(AEBooleanExpr* in_node);
        static bool IsLeftChild(const AEBooleanExpr* in_child, const AEBooleanExpr* in_parent);

    private:
        void PrepareNextClause();

        Support::AutoPtr<AEBooleanExpr>* m_expression;
        AEBooleanExpr* m_curClause = nullptr;
        AEBooleanExpr* m_nextClause = nullptr;
    };
}
}
