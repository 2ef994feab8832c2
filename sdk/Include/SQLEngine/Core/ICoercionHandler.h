// ICoercionHandler: the data engine's say in the types the SQL engine
// derives. Every type decision of comparisons, LIKE, IN, quantified
// comparisons, arithmetic, CASE, set operations and aggregates is offered
// here first: a type hook answers a new type (owned by the caller) or null,
// and null leaves the engine's own rules in force; a column hook may adjust
// the result's column description in place. This default declines
// everything, so a data engine overrides only the decisions it wants.
#pragma once

#include <vector>

#include "SQLEngine/Core/QRUtils.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace DSI
{
    class DSIColumnMetadata;
}
namespace SQLEngine
{
    class ICoercionHandler
    {
    public:
        using TypePtr = Support::AutoPtr<Support::SqlTypeMetadata>;
        using Type = Support::SqlTypeMetadata;
        using Column = DSI::DSIColumnMetadata;

        ICoercionHandler() = default;
        virtual ~ICoercionHandler() = default;

        ICoercionHandler(const ICoercionHandler&) = delete;
        ICoercionHandler& operator=(const ICoercionHandler&) = delete;

        // Two-operand type hooks: (left type, right type, left column size,
        // right column size).
        virtual TypePtr CoerceComparisonType(const Type*, const Type*, quarn_uint32, quarn_uint32) { return TypePtr(); }
        virtual TypePtr CoerceQuantifiedComparisonType(const Type*, const Type*, quarn_uint32, quarn_uint32) { return TypePtr(); }
        /// The value's and the pattern's types of LIKE.
        virtual TypePtr CoerceLikeType(const Type*, const Type*, quarn_uint32, quarn_uint32) { return TypePtr(); }
        virtual TypePtr CoerceUnionType(const Type*, const Type*, quarn_uint32, quarn_uint32) { return TypePtr(); }
        virtual TypePtr CoerceExceptType(const Type*, const Type*, quarn_uint32, quarn_uint32) { return TypePtr(); }
        virtual TypePtr CoerceIntersectType(const Type*, const Type*, quarn_uint32, quarn_uint32) { return TypePtr(); }
        virtual TypePtr CoerceBinaryPlusType(const Type*, const Type*, quarn_uint32, quarn_uint32) { return TypePtr(); }
        virtual TypePtr CoerceBinaryMinusType(const Type*, const Type*, quarn_uint32, quarn_uint32) { return TypePtr(); }
        virtual TypePtr CoerceMultiplyType(const Type*, const Type*, quarn_uint32, quarn_uint32) { return TypePtr(); }
        virtual TypePtr CoerceDivideType(const Type*, const Type*, quarn_uint32, quarn_uint32) { return TypePtr(); }
        /// Two operands of a scalar function (CONCAT, INSERT, REPLACE, LOCATE, MOD).
        virtual TypePtr CoerceOperandTypes(const Type*, const Type*, quarn_uint32, quarn_uint32) { return TypePtr(); }

        /// The IN predicate: the left type against each type of the list.
        virtual TypePtr CoerceInPredicateType(const Type*, const std::vector<const Type*>&, quarn_uint32,
                                              const std::vector<quarn_uint32>&)
        {
            return TypePtr();
        }

        /// An aggregate function's result type from its operand's type.
        virtual TypePtr CoerceAggrFnMetadata(QRAggrFnId, const Type*) { return TypePtr(); }

        // Column hooks: (left description, right description, the result's to adjust).
        virtual void CoerceComparisonColumnMetadata(const Column*, const Column*, Column*) {}
        virtual void CoerceUnionColumnMetadata(const Column*, const Column*, Column*) {}
        virtual void CoerceExceptColumnMetadata(const Column*, const Column*, Column*) {}
        virtual void CoerceIntersectColumnMetadata(const Column*, const Column*, Column*) {}
        virtual void CoerceInPredicateColumnMetadata(const Column*, const Column*, Column*) {}
        virtual void CoerceBinaryPlusColumnMetadata(const Column*, const Column*, Column*) {}
        virtual void CoerceBinaryMinusColumnMetadata(const Column*, const Column*, Column*) {}
        virtual void CoerceMultiplyColumnMetadata(const Column*, const Column*, Column*) {}
        virtual void CoerceDivideColumnMetadata(const Column*, const Column*, Column*) {}
        virtual void CoerceOperandColumnMetadata(const Column*, const Column*, Column*) {}
        /// LIKE: the value's, the pattern's and the escape's descriptions, then the result's.
        virtual void CoerceLikeColumnMetadata(const Column*, const Column*, const Column*, Column*) {}
        /// An aggregate: the operand's description, then the result's.
        virtual void CoerceAggrFnColumnMetadata(QRAggrFnId, const Column*, Column*) {}
    };
}
}
