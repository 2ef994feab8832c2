// ETTemporaryTableInfo: what an executor temporary table is made of: its
// columns, which of them hold long data, and how the part of a long value
// beyond the row's prefix is kept: as the source row's bookmark in a hidden
// key column (the value is read again from the source), or as a whole copy
// in a long-data cache table.
#pragma once

#include "DSI/TemporaryTable/TemporaryTable.h"

namespace Quarn
{
namespace DSI
{
    class IResult;
    class IStatement;
    class MemoryManager;
}
namespace SQLEngine
{
    class ETRelationalExpr;

    class ETTemporaryTableInfo : public DSI::TemporaryTableInfo
    {
    public:
        /// Hint block size of a long-data cache table.
        static constexpr quarn_uint64 CACHE_HINT_BLOCK_SIZE = 16384;
        /// Blocks a long-data cache table wishes to keep resident.
        static constexpr quarn_uint64 CACHE_BLOCK_COUNT = 4;

        /// Long data of a data store result: always a cache table. The
        /// statement (may be null: the process's) gives the factories.
        ETTemporaryTableInfo(DSI::IStatement* in_statement, DSI::IMemoryContext* in_memoryContext, bool in_compress,
                             DSI::IColumns* in_columns, DSI::IResult* in_source,
                             DSI::MemoryManager* in_memoryManager = nullptr);

        /// Long data of a relational node (may be null: long data is then
        /// only kept as far as the row's prefix): the node's bookmarks, or a
        /// cache table when in_forceCache is set or the node has none.
        ETTemporaryTableInfo(DSI::IStatement* in_statement, DSI::IMemoryContext* in_memoryContext, bool in_compress,
                             DSI::IColumns* in_columns, ETRelationalExpr* in_source, bool in_forceCache,
                             DSI::MemoryManager* in_memoryManager = nullptr);

        /// Long data of a data store result, with the process's factories.
        ETTemporaryTableInfo(DSI::IMemoryContext* in_memoryContext, bool in_compress, DSI::IColumns* in_columns,
                             DSI::IResult* in_source, DSI::MemoryManager* in_memoryManager = nullptr);

        ~ETTemporaryTableInfo() override;

        /// Built for a relational node (the second form).
        bool IsRelationalSource() const { return m_isRelationalSource; }

    private:
        struct Source;

        void Build(const Source& in_source);

        bool m_isRelationalSource;
    };
}
}
