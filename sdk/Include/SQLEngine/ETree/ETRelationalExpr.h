// ETRelationalExpr: a relational node of the execution tree, as far as the
// algebraic tree reads it: its kind and its output columns.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace DSI
{
    class IColumn;
}
namespace SQLEngine
{
    /// The kinds of execution-tree nodes that the algebraic tree tells apart:
    /// the join kinds, whose output a column reference reads through its
    /// naming column.
    enum ETNodeType : int
    {
        ET_NT_JOIN_FIRST_KIND = 50,
        ET_NT_JOIN_SECOND_KIND = 52,
        ET_NT_JOIN_THIRD_KIND = 55,
        ET_NT_JOIN_FOURTH_KIND = 58,
        ET_NT_JOIN_FIFTH_KIND = 59,
        ET_NT_JOIN_SIXTH_KIND = 61,
        ET_NT_JOIN_SEVENTH_KIND = 64,
        ET_NT_JOIN_EIGHTH_KIND = 68
    };

    class ETRelationalExpr
    {
    public:
        virtual ~ETRelationalExpr() = default;

        virtual ETNodeType GetNodeType() const = 0;

        /// The column interface of an output column.
        virtual DSI::IColumn* GetColumn(quarn_uint16 in_column) = 0;
    };
}
}
