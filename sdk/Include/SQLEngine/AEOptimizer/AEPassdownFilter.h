// AEPassdownFilter: offers a condition over one table to the table's filter
// handler, first whole, then clause by clause (the operands of its top AND
// chain, left to right), and removes from the condition exactly the clauses
// the data engine applies.
#pragma once

#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/Core/DSIExtResultSet.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class DSIExtAbstractBooleanExprHandler;

    class AEPassdownFilter
    {
    public:
        /// The handler is borrowed and must be given.
        explicit AEPassdownFilter(DSIExtAbstractBooleanExprHandler* in_filterHandler);

        /// Sets io_filterResult to the table that applies what the handler
        /// took (null when nothing went down) and returns it. io_filter keeps
        /// the clauses left to the engine, in their order; it is null when
        /// every clause went down. A handler that takes clauses but hands
        /// back no table leaves the condition whole.
        Support::SharedPtr<DSIExtResultSet> Passdown(Support::SharedPtr<DSIExtResultSet>& io_filterResult,
                                                     Support::AutoPtr<AEBooleanExpr>& io_filter);

    private:
        DSIExtAbstractBooleanExprHandler* m_filterHandler;
    };
}
}
