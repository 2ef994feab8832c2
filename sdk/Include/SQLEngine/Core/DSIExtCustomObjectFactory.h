// DSIExtCustomObjectFactory: the data engine's own operators for the SQL
// engine, asked before the engine builds its built-in ones: a binary
// arithmetic operator, a comparison for a coerced type, a negation. Each
// creator leaves its out pointer empty by default, which means that the data
// engine supplies none; a data engine overrides the creators it needs. The
// engine services bundle makes one per data-engine context.
#pragma once

#include "SQLEngine/Core/QRUtils.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace DSI
{
    class DSIColumnMetadata;
}
namespace Support
{
    class SqlTypeMetadata;
}
namespace SQLEngine
{
    class ETComparisonFunctor;
    class ETCustomArithmeticFunctor;

    class DSIExtCustomObjectFactory
    {
    public:
        virtual ~DSIExtCustomObjectFactory() = default;

        /// Stores the engine's own binary operator (0 + ... 3 /) with a
        /// result of in_metadata, or leaves out_functor empty.
        virtual void CreateBinaryArithmeticFunctor(Support::AutoPtr<ETCustomArithmeticFunctor>& out_functor,
                                                   QRArithmeticFnId in_exprType,
                                                   const Support::SqlTypeMetadata* in_metadata)
        {
            (void)out_functor;
            (void)in_exprType;
            (void)in_metadata;
        }

        /// Stores a functor for the operator over values of in_metadata, or
        /// leaves out_functor empty: the engine has no comparison of its own.
        virtual void CreateComparisonFunctor(Support::AutoPtr<ETComparisonFunctor>& out_functor,
                                             QRComparisonType in_compType,
                                             const Support::SqlTypeMetadata* in_metadata,
                                             const DSI::DSIColumnMetadata* in_collationMetadata)
        {
            (void)out_functor;
            (void)in_compType;
            (void)in_metadata;
            (void)in_collationMetadata;
        }

        /// Stores the engine's own negation with a result of in_metadata, or
        /// leaves out_functor empty.
        virtual void CreateUnaryArithmeticFunctor(Support::AutoPtr<ETCustomArithmeticFunctor>& out_functor,
                                                  const Support::SqlTypeMetadata* in_metadata)
        {
            (void)out_functor;
            (void)in_metadata;
        }
    };

    /// The name under which the execution tree's factories know it.
    using DSIExtCustomFunctorFactory = DSIExtCustomObjectFactory;
}
}
