// ETCustomOperatorProvider: where the materializers ask for a data engine's
// own arithmetic operators and comparators before they build the built-in
// ones. The standard provider supplies none.
#pragma once

#include "SQLEngine/Core/DSIExtCustomFunctorFactory.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"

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
    class ETBooleanExpr;
    class ETValueExpr;

    /// A data engine's comparison of two values of one type.
    class ETCustomComparator
    {
    public:
        virtual ~ETCustomComparator() = default;
    };

    /// Its comparison functors (CreateComparisonFunctor, asked by the
    /// comparison factory and by IN over a value list) are the data engine's
    /// comparators; the standard provider makes none.
    class ETCustomOperatorProvider : public DSIExtCustomFunctorFactory
    {
    public:
        ~ETCustomOperatorProvider() override = default;

        /// A comparator for the comparison operator (0 EQ ... 5 LE) of values of
        /// the type, or null to have the built-in comparison.
        virtual Support::AutoPtr<ETCustomComparator> GetCustomComparator(quarn_int32 in_operator,
                                                                         const Support::SqlTypeMetadata* in_type,
                                                                         const DSI::DSIColumnMetadata* in_column)
        {
            (void)in_operator;
            (void)in_type;
            (void)in_column;
            return {};
        }

        /// Whether the engine has its own binary arithmetic operator (0 + ... 3 /)
        /// for the operand types; the standard provider has none.
        virtual bool HasCustomBinaryOperator(quarn_int32 in_operator, const Support::SqlTypeMetadata* in_left,
                                             const Support::SqlTypeMetadata* in_right)
        {
            (void)in_operator;
            (void)in_left;
            (void)in_right;
            return false;
        }

        /// Whether the engine has its own negation for the operand type.
        virtual bool HasCustomUnaryOperator(const Support::SqlTypeMetadata* in_operand)
        {
            (void)in_operand;
            return false;
        }

        /// The provider that supplies nothing.
        static ETCustomOperatorProvider& GetStandard()
        {
            static ETCustomOperatorProvider standard;
            return standard;
        }
    };
}
}
