// ETResultFactoryHelper: the result factory of an algebraic statement, chosen
// by the statement's kind.
#pragma once

#include "SQLEngine/Results/ETResultFactory.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEStatement;
    class DSIExtExecutorContext;

    class ETResultFactoryHelper
    {
    public:
        /// A query gets a result-set factory, a procedure call a procedure
        /// factory, modified rows a modified-rows factory and every other
        /// row-count statement a row-count factory. ALTER TABLE, CREATE and
        /// DROP VIEW, GRANT, REVOKE, SET CATALOG and SET SCHEMA are refused
        /// with the invalid-operation error naming their visit.
        static Support::AutoPtr<ETResultFactory> CreateResultFactory(AEStatement* in_statement,
                                                                     DSIExtExecutorContext* in_context);

    };
}
}
