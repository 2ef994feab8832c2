// DSIExtTableWriter: what a data engine hands back when it begins a new table
// that is filled from a query (CREATE TABLE ... AS SELECT). The engine writes
// the rows one after the other, each cell in pieces at their offsets, then
// finishes the writer once. A writer deleted without its finish is abandoned:
// what becomes of the rows written so far is the data engine's matter.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace Support
{
    class SqlData;
}

namespace SQLEngine
{
    class DSIExtTableWriter
    {
    public:
        virtual ~DSIExtTableWriter() = default;

        /// A new row; the cells written next belong to it.
        virtual void AppendRow() = 0;

        /// Stores one piece of the current row's cell at the byte offset;
        /// true when the value was truncated. A null value with the
        /// is-default flag means the column takes its default.
        virtual bool WriteData(quarn_uint16 in_column, Support::SqlData* in_value, quarn_signed_native in_offset,
                               bool in_isDefault) = 0;

        /// After the last row, once.
        virtual void Finish() = 0;
    };
}
}
