// JoinLongDataCache: the long-data cache of one join input. A long value is
// copied from the input's current row into the cache's spill file, and the
// join keeps only its 8-byte locator in its blocks.
#pragma once

#include "DSI/TemporaryTable/LongDataCache.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETRelationalExpr;

    class JoinLongDataCache : public DSI::LongDataCache
    {
    public:
        /// The source (not owned) may be set later; the file from the file factory.
        explicit JoinLongDataCache(ETRelationalExpr* in_source = nullptr);

        /// Over the file given (tests).
        JoinLongDataCache(ETRelationalExpr* in_source, Support::AutoPtr<Support::IFile> in_file);

        void SetSource(ETRelationalExpr* in_source) { m_source = in_source; }
        ETRelationalExpr* GetSource() const { return m_source; }

        /// The most bytes of a long value read from the source at a time, and
        /// the memory a join charges for the cache.
        quarn_uint32 GetSize() const { return static_cast<quarn_uint32>(GetChunkSize()); }

    protected:
        /// A null source throws the invalid-argument error.
        bool RetrieveSourceDataToCache(quarn_uint16 in_sourceColumn, Support::SqlData* io_scratch,
                                       quarn_int32 in_offset, quarn_int32 in_chunkSize) override;

    private:
        ETRelationalExpr* m_source;
    };
}
}
