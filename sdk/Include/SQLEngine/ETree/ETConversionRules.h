// ETConversionRules: when a value of one type can stand for a value of
// another without a conversion node, and the conversion nodes that bring a
// value or a relation's columns to the types expected of them. The execution
// tree's nodes ask them while they run (a relational conversion for the type
// a reader asks) and while they are built; the materializer's helpers
// (ETMaterializerUtils) carry them as their own.
#pragma once

#include <vector>

#include "Support/AutoPtr.h"

namespace Quarn
{
namespace DSI
{
    class IConnection;
}
namespace Support
{
    class IWarningListener;
    class SqlTypeMetadata;
}

namespace SQLEngine
{
    class AERelationalExpr;
    class AEValueExpr;
    class ETRelationalExpr;
    class ETValueExpr;

    class ETConversionRules
    {
    public:
        /// Whether a value of in_source can be used as in_target without a
        /// conversion. Character lengths count only when in_compareLengths;
        /// binary lengths always count.
        static bool TypesMatch(const Support::SqlTypeMetadata* in_target, const Support::SqlTypeMetadata* in_source,
                               bool in_compareLengths);

        /// Whether the two descriptions name the same type: SQL type, custom
        /// type codes, interval code, length (or interval precision),
        /// precision, scale, signedness and encoding all equal.
        static bool IsMetadataEqual(const Support::SqlTypeMetadata* in_first, const Support::SqlTypeMetadata* in_second);

        /// Puts a conversion from in_aeValueExpr's type to in_targetMetadata
        /// above io_value unless the types match; io_value then holds the
        /// conversion node, which holds the old value.
        static void AddConversionNode(AEValueExpr* in_aeValueExpr, const Support::SqlTypeMetadata* in_targetMetadata,
                                      Support::AutoPtr<ETValueExpr>& io_value,
                                      Support::IWarningListener* in_warningListener, bool in_compareLengths,
                                      DSI::IConnection* in_connection);

        /// Puts a relational conversion above io_relation when a column of
        /// in_aeRelationalExpr differs from the type expected at its position
        /// (one expected type per column); only those columns are converted.
        static void AddConversionNode(const std::vector<const Support::SqlTypeMetadata*>& in_expectedMetadata,
                                      AERelationalExpr* in_aeRelationalExpr,
                                      Support::AutoPtr<ETRelationalExpr>& io_relation,
                                      Support::IWarningListener* in_warningListener, bool in_compareLengths,
                                      DSI::IConnection* in_connection);

        /// The same for a relation of one column (lengths not compared).
        static void AddConversionNode(const Support::SqlTypeMetadata* in_expectedMetadata,
                                      AERelationalExpr* in_aeRelationalExpr,
                                      Support::AutoPtr<ETRelationalExpr>& io_relation,
                                      Support::IWarningListener* in_warningListener, DSI::IConnection* in_connection);
    };
}
}
