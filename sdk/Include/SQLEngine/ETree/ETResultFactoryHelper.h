// ETResultFactoryHelper: the result factory of an algebraic statement, chosen
// by the statement's kind.
#pragma once

#include "SQLEngine/ETree/ETResultFactory.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEStatement;
    class DSIExtExecutorContext;

    class ETResultFactoryHelper
    {
    public:
        /// Raises for a statement kind no factory runs.
        static Support::AutoPtr<ETResultFactory> CreateResultFactory(AEStatement* in_statement,
                                                                     DSIExtExecutorContext* in_context);
    };
}
}
