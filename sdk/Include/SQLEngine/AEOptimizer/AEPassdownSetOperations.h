// UNION, EXCEPT and INTERSECT of two data-engine tables offered to the data
// engine as one operation; what it takes becomes one table named like the
// left input.
#pragma once

#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEExcept;
    class AEIntersect;
    class AEUnion;
    class DSIExtOperationHandlerFactory;

    class AEPassdownUnion
    {
    public:
        explicit AEPassdownUnion(DSIExtOperationHandlerFactory* in_opHandlerFactory);
        virtual ~AEPassdownUnion() = default;

        Support::AutoPtr<AERelationalExpr> Passdown(AEUnion* in_node);

    private:
        DSIExtOperationHandlerFactory* m_opHandlerFactory;
    };

    class AEPassdownExcept
    {
    public:
        explicit AEPassdownExcept(DSIExtOperationHandlerFactory* in_opHandlerFactory);
        virtual ~AEPassdownExcept() = default;

        Support::AutoPtr<AERelationalExpr> Passdown(AEExcept* in_node);

    private:
        DSIExtOperationHandlerFactory* m_opHandlerFactory;
    };

    class AEPassdownIntersect
    {
    public:
        explicit AEPassdownIntersect(DSIExtOperationHandlerFactory* in_opHandlerFactory);
        virtual ~AEPassdownIntersect() = default;

        Support::AutoPtr<AERelationalExpr> Passdown(AEIntersect* in_node);

    private:
        DSIExtOperationHandlerFactory* m_opHandlerFactory;
    };
}
}
