// DSIExtAbstractTopHandler: a data source's handler of a TOP directly over
// one of its tables.  Passdown reads the row count (and skip) from literals
// or bound parameters and asks the data source for the restricted table.
#pragma once

#include "SQLEngine/Core/DSIExtResultSet.h"

namespace Quarn
{
namespace SQLEngine
{
    class AETop;
    class AEValueExpr;

    class DSIExtAbstractTopHandler
    {
    public:
        explicit DSIExtAbstractTopHandler(Support::SharedPtr<DSIExtResultSet> in_table);
        virtual ~DSIExtAbstractTopHandler();

        /// The restricted table, or null when nothing was passed down.  A TOP
        /// with PERCENT is refused with the invalid-operation error
        /// "PassdownTopNPercent".
        virtual Support::SharedPtr<DSIExtResultSet> Passdown(AETop* in_node);

        /// The invalid-operation error "PassdownTopN" unless overridden.
        virtual Support::SharedPtr<DSIExtResultSet> PassdownTopN(Support::SharedPtr<DSIExtResultSet> in_table,
                                                                 quarn_uint64 in_rowCount);

        /// Skip 0 reaches PassdownTopN; any other skip is the
        /// invalid-operation error "PassdownSkipMTopN" unless overridden.
        virtual Support::SharedPtr<DSIExtResultSet> PassdownSkipMTopN(Support::SharedPtr<DSIExtResultSet> in_table,
                                                                      quarn_uint64 in_skip, quarn_uint64 in_rowCount);

        /// Never called by Passdown.
        virtual Support::SharedPtr<DSIExtResultSet> PassdownTopNPercent(Support::SharedPtr<DSIExtResultSet> in_table,
                                                                        double in_percentage) = 0;

        /// The count a literal or a readable bound parameter gives; false
        /// for any other expression and for values that are no count.
        static bool ReadCount(AEValueExpr* in_expression, quarn_uint64& out_count);

    protected:
        Support::SharedPtr<DSIExtResultSet> m_table;
    };
}
}
