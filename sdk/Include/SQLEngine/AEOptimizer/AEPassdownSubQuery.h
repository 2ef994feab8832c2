// AEPassdownSubQuery: passes the inside of an uncorrelated sub-query of a
// condition or a value expression down to the data engine, in place. The
// query of a predicate (EXISTS, IN, a quantified comparison) that becomes
// one table is replaced by that table.
#pragma once

namespace Quarn
{
namespace SQLEngine
{
    class AESubQuery;
    class AEValueSubQuery;
    class DSIExtOperationHandlerFactory;

    class AEPassdownSubQuery
    {
    public:
        explicit AEPassdownSubQuery(DSIExtOperationHandlerFactory* in_opHandlerFactory);
        virtual ~AEPassdownSubQuery() = default;

        void Passdown(AEValueSubQuery* in_node);
        void Passdown(AESubQuery* in_node);

    private:
        DSIExtOperationHandlerFactory* m_opHandlerFactory;
    };
}
}
