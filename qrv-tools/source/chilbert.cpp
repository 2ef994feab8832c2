// Compact Hilbert iterator.  The index-to-coordinates mapping starts at the
// origin and keeps the coordinates of every smaller index when the grid grows
// by one bit per dimension at a time, so the grid can grow as cells are
// asked for.  Once a single dimension stays open the grid is walked in bands
// of a power-of-two width along it; each band is mirrored to start next to
// where the last one ended, and the open dimension is renumbered compactly so
// that its coordinates come without gaps.
#include "chilbert.h"

#include "buf.h"
#include "quarn_trace.h"

#include <cstdlib>
#include <cstring>

namespace Quarn
{
    // State of one walk. Along the open dimension, point, highestSeen, highestMapped and limit
    // count from the start of the current band; offset holds the widths of the bands already
    // finished and is added only to coordinates handed out. The record owns remap, which is null
    // while no renumbering is needed.
    struct chilbert
    {
        uint32_t ndims;
        uint32_t nbits;
        uint32_t opendims;
        // The sum of the indexes of the dimensions still open, so it is itself the index once only
        // one remains: with three dimensions it starts at 3, and closing 0 and 2 leaves 1.
        uint32_t opendim;
        uint32_t done;
        // Has two meanings: the band width, a power of two, while one dimension is open, and the
        // total number of cells once none is.
        uint32_t stop;
        // The dimension mirrored in the current band, or ndims for none; flipBase is the
        // coordinate the mirroring counts down from.
        uint32_t flip;
        // The curve index to try next. It can run ahead of done, because rejected cells use up
        // indexes too.
        uint64_t i2c;
        int64_t limit[4];
        uint64_t point[4];
        uint32_t offset;
        int32_t flipBase;
        int32_t lastFlip;
        int32_t highestSeen[4];
        uint64_t highestMapped[4];
        // Maps a curve coordinate of remapDim to its compact number. Zero means not numbered yet,
        // except in entry 0, which stands for itself.
        uint32_t* remap;
        uint32_t nextNumber;
        uint32_t remapDim;
    };

    namespace chilbert_detail
    {
        // Larger than any int32_t limit a caller can pass, so 32-bit coordinates of an open
        // dimension pass the limit test, and chilbert_limit can tell open dimensions from closed
        // ones.
        constexpr int64_t UNKNOWN_LIMIT = 4294967295LL;

        // Rotates left within the lowest in_n bits; in_by must be below in_n. With in_n 4, binary
        // 1001 rotated by 1 gives 0011.
        inline uint64_t RotateField(uint64_t in_bits, uint32_t in_by, uint32_t in_n, uint64_t in_mask)
        {
            if (0 == in_by)
            {
                return in_bits;
            }
            return ((in_bits << in_by) | (in_bits >> (in_n - in_by))) & in_mask;
        }

        // Reads the index as b digits of n bits, highest first. Each digit picks a part of the
        // grid, while r and f carry the rotation and reflection of the curve inside that part to
        // the next digit. With n 2 and b 2, indexes 0 to 4 give (0,0), (0,1), (1,1), (1,0) and
        // (2,0), each a neighbour of the one before. The product n * b must not exceed 64.
        void IndexToPoint(uint64_t i, uint32_t n, uint32_t b, uint64_t* out_point)
        {
            if (n <= 1)
            {
                out_point[0] = i;
                return;
            }
            const uint32_t B = n * b;
            const uint64_t M = (1ULL << n) - 1;
            uint64_t c;
            if (b < 2)
            {
                c = i ^ (i >> 1);
            }
            else
            {
                // A shift by 64 is undefined, so a full-width index gets its mask directly.
                // Dividing by M then sets the lowest bit of each digit: for two digits of two
                // bits, 15 / 3 is 5, binary 0101.
                const uint64_t all = (B >= 64) ? ~0ULL : ((1ULL << B) - 1);
                const uint64_t nthbits = all / M;
                i ^= (i ^ nthbits) >> 1;
                c = 0;
                uint32_t r = 0;
                uint64_t f = 0;
                for (int k = static_cast<int>(B - n); k >= 0; k -= static_cast<int>(n))
                {
                    uint64_t bits = (i >> k) & M;
                    c = (c << n) | (RotateField(bits, r, n, M) ^ f);
                    f = 1ULL << r;
                    // Isolates the lowest set bit among the lower n - 1 bits. The loop adds its
                    // position plus one to r and the line after it one more, so r grows by at most
                    // n and a single subtraction brings it back below n.
                    bits = bits & (0 - bits) & (M >> 1);
                    while (bits)
                    {
                        bits >>= 1;
                        ++r;
                    }
                    ++r;
                    if (r >= n)
                    {
                        r -= n;
                    }
                }
                // XORs each digit with all digits above it. Doubling the shift covers them in few
                // passes: four digits need only shifts by n and 2n.
                for (uint32_t s = n; s < B; s <<= 1)
                {
                    c ^= c >> s;
                }
                uint64_t t = 0;
                // The bits are still interleaved, one per dimension in each digit. Bit k * n + d
                // moves to d * b + k, which gives each dimension b adjacent bits: with n 2 and b
                // 2, 0100 becomes 0010, the coordinates 2 and 0.
                for (uint32_t d = 0; d < n; ++d)
                {
                    for (uint32_t k = 0; k < b; ++k)
                    {
                        if ((c >> (k * n + d)) & 1)
                        {
                            t |= 1ULL << (d * b + k);
                        }
                    }
                }
                c = t;
            }
            for (uint32_t d = 0; d < n; ++d)
            {
                if (0 == b)
                {
                    out_point[d] = static_cast<uint32_t>(c);
                }
                else
                {
                    const uint64_t mask = (b >= 64) ? ~0ULL : ((1ULL << b) - 1);
                    out_point[d] = (c >> (d * b)) & mask;
                }
            }
        }

        inline bool WithinLimit(const chilbert* my, uint32_t in_dim)
        {
            return static_cast<int64_t>(my->point[in_dim]) <= my->limit[in_dim];
        }

        inline bool AllWithinLimits(const chilbert* my)
        {
            for (uint32_t d = 0; d < my->ndims; ++d)
            {
                if (!WithinLimit(my, d))
                {
                    return false;
                }
            }
            return true;
        }

        // A stored limit is negative when the caller passes -1, and also when the open dimension
        // ends exactly at a band border: with offset 4 and limit 3 the relative limit is -1, so
        // the new band has no cell.
        inline bool HasEmptyDimension(const chilbert* my)
        {
            for (uint32_t d = 0; d < my->ndims; ++d)
            {
                if (my->limit[d] < 0)
                {
                    return true;
                }
            }
            return false;
        }

        // The highest mapped coordinates go back to zero with the table, because the next band
        // numbers from 0 again.
        void FreeRemap(chilbert* my)
        {
            std::free(my->remap);
            my->remap = nullptr;
            std::memset(my->highestMapped, 0, sizeof(my->highestMapped));
        }

        void Initialise(chilbert* my, uint32_t in_ndims)
        {
            my->ndims = in_ndims;
            my->nbits = 0;
            my->opendims = in_ndims;
            my->opendim = in_ndims * (in_ndims - 1) / 2;
            my->done = 0;
            my->flip = in_ndims;
            my->i2c = 0;
            for (int64_t& l : my->limit)
            {
                l = UNKNOWN_LIMIT;
            }
            my->offset = 0;
            my->flipBase = -1;
            my->lastFlip = 0;
            std::memset(my->highestSeen, 0, sizeof(my->highestSeen));
            std::memset(my->highestMapped, 0, sizeof(my->highestMapped));
            my->nextNumber = 0;
            my->remapDim = in_ndims;
        }

        // The line is built only at a sufficient trace level. The level travels through the
        // context pointer, since a lambda that becomes a plain function pointer cannot capture it.
        void DumpChilbertState(const chilbert* my, int in_level)
        {
            if (quarn_trace_level() >= in_level)
            {
                chilbert_dump(
                    my,
                    [](void* in_ctx, const char* in_line) {
                        QUARN_TRACE(*static_cast<int*>(in_ctx), "%s", in_line);
                    },
                    &in_level);
            }
        }

        // Decides whether the cell in my->point is handed out; *out_result
        // carries the band width at a band end, -1 or INT32_MIN.
        bool CheckCell(chilbert* my, bool in_remapped, int32_t* out_result)
        {
            int32_t result = 0;
            // The curve has left the band, so a new one begins within this call. Its first cell is
            // the origin of a restarted curve, which is why i2c continues at 1. The width of the
            // finished band becomes the result and moves offset on: a highest coordinate of 3
            // gives width 4.
            if (1 == my->opendims && my->point[my->opendim] >= my->stop)
            {
                const uint32_t od = my->opendim;
                result = my->highestSeen[od] + 1;
                my->offset += static_cast<uint32_t>(result);
                my->highestSeen[od] = 0;
                QUARN_TRACE(2, "RESET at point[%u]:%llu >= %u", od,
                            static_cast<unsigned long long>(my->point[od]), my->stop);
                // The dimension to mirror is the first one that stood at its limit when the curve
                // left the band; if none did, the new band runs unmirrored.
                my->flip = my->ndims;
                for (uint32_t d = 0; d < my->ndims; ++d)
                {
                    if (static_cast<int64_t>(my->point[d]) >= my->limit[d])
                    {
                        my->flip = d;
                        break;
                    }
                }
                if (my->flip != my->ndims)
                {
                    my->flipBase = my->lastFlip;
                }
                my->i2c = 1;
                std::memset(my->point, 0, sizeof(my->point));
                if (my->remap)
                {
                    FreeRemap(my);
                }
                in_remapped = false;
            }
            // With flipBase 2 the coordinates 0, 1, 2 become 2, 1, 0, so the band starts where the
            // last one ended; a flipBase of 0 leaves them as they are.
            if (my->flip != my->ndims)
            {
                const int64_t v = static_cast<int64_t>(my->flipBase) -
                                  static_cast<int64_t>(static_cast<uint32_t>(my->point[my->flip]));
                my->point[my->flip] = static_cast<uint32_t>(v < 0 ? -v : v);
            }
            if (1 == my->opendims && my->flip != my->ndims)
            {
                // The next band takes lastFlip as its flipBase, and highestSeen gives the width of
                // this one; both are recorded before the renumbering below.
                my->lastFlip = static_cast<int32_t>(my->point[my->flip]);
                const uint32_t od = my->opendim;
                if (static_cast<int64_t>(my->point[od]) > my->highestSeen[od])
                {
                    my->highestSeen[od] = static_cast<int32_t>(my->point[od]);
                }
            }
            else if (my->flip == my->ndims)
            {
                for (uint32_t d = 0; d < my->ndims; ++d)
                {
                    if (static_cast<int64_t>(my->point[d]) > my->highestSeen[d])
                    {
                        my->highestSeen[d] = static_cast<int32_t>(my->point[d]);
                    }
                }
            }
            *out_result = result;
            // Nothing is renumbered before a single dimension stays open, nor a second time when
            // chilbert_next has already translated the coordinate.
            if (my->remapDim == my->ndims || in_remapped)
            {
                return true;
            }
            const uint32_t rd = my->remapDim;
            const uint64_t v = my->point[rd];
            // A coordinate at most one above the highest so far leaves no gap and needs no table.
            // With 1 as the highest and 3 arriving in a band of 4, the table starts as 0, 1, 0, 0,
            // coordinate 3 is numbered 2, and coordinate 2 gets 3 when it comes.
            if (v > my->highestMapped[rd] + 1)
            {
                if (!my->remap)
                {
                    if (0 == my->opendims)
                    {
                        *out_result = -1;
                        return true;
                    }
                    my->remap = static_cast<uint32_t*>(std::calloc(my->stop ? my->stop : 1, sizeof(uint32_t)));
                    if (!my->remap)
                    {
                        QUARN_TRACE(1, "calloc _remap failed");
                        *out_result = INT32_MIN;
                        return true;
                    }
                    my->nextNumber = static_cast<uint32_t>(my->highestMapped[rd] + 1);
                    for (uint64_t x = 0; x <= my->highestMapped[rd] && x < my->stop; ++x)
                    {
                        my->remap[x] = static_cast<uint32_t>(x);
                    }
                }
            }
            else if (!my->remap)
            {
                return true;
            }
            if (v < my->stop)
            {
                if (0 != my->remap[v] || 0 == v)
                {
                    my->point[rd] = my->remap[v];
                }
                else
                {
                    my->remap[v] = my->nextNumber;
                    my->point[rd] = my->nextNumber;
                    my->highestMapped[rd] = my->nextNumber;
                    ++my->nextNumber;
                }
            }
            // The new number can lie beyond a limit; false then makes chilbert_next go on
            // searching.
            return AllWithinLimits(my);
        }
    }

    chilbert* chilbert_create(uint32_t in_ndims)
    {
        using namespace chilbert_detail;
        // The upper bound matches the four entries of the per-dimension arrays.
        if (in_ndims < 2 || in_ndims > 4)
        {
            QUARN_TRACE(1, "chilbert_create failed with ndim = %d", static_cast<int>(in_ndims));
            return nullptr;
        }
        // Zeroed memory is needed: Initialise does not set stop, point or remap.
        chilbert* my = static_cast<chilbert*>(std::calloc(1, sizeof(chilbert)));
        if (my)
        {
            Initialise(my, in_ndims);
        }
        return my;
    }

    void chilbert_destroy(chilbert* my)
    {
        using namespace chilbert_detail;
        if (my)
        {
            std::free(my->remap);
            std::free(my);
        }
    }

    void chilbert_reset(chilbert* my)
    {
        using namespace chilbert_detail;
        // Initialise does not touch remap, so a table left here would still translate coordinates
        // of the new walk.
        std::free(my->remap);
        my->remap = nullptr;
        Initialise(my, my->ndims);
    }

    uint32_t chilbert_done(const chilbert* my)
    {
        using namespace chilbert_detail;
        return my->done;
    }

    // Follows the curve until a cell passes the limits and CheckCell accepts it. The index moves
    // on for rejected cells as well, while done moves only after the loop.
    int32_t chilbert_next(chilbert* my, uint32_t* out_point)
    {
        using namespace chilbert_detail;
        int32_t result = 0;
        for (;;)
        {
            if (0 == my->opendims && my->done == my->stop)
            {
                return -1;
            }
            // A dimension closed with no valid coordinate (an empty input)
            // leaves no cell: searching would never end.
            if (HasEmptyDimension(my))
            {
                return -1;
            }
            const uint64_t top = (my->nbits >= 64) ? ~0ULL : ((1ULL << my->nbits) - 1);
            // Touching the edge of the grid is the signal to enlarge it. The curve turns by one
            // axis per level, so nbits grows by ndims, after which smaller indexes keep their
            // coordinates; two dimensions thus use sides of 4, 16, 64 and so on.
            for (uint32_t d = 0; d < my->ndims; ++d)
            {
                if (my->point[d] == top)
                {
                    // The index is 64 bits wide: a grid that cannot grow is used up.
                    if (my->ndims * (my->nbits + my->ndims) > 64)
                    {
                        return -1;
                    }
                    my->nbits += my->ndims;
                    break;
                }
            }
            IndexToPoint(my->i2c, my->ndims, my->nbits, my->point);
            ++my->i2c;
            QUARN_TRACE(2, "i = %llu; j = %llu; \n", static_cast<unsigned long long>(my->point[0]),
                        static_cast<unsigned long long>(my->point[1]));
            bool remapped = false;
            // Translation comes before the limit test because limits apply to compact numbers. An
            // entry of 0 is left to CheckCell, which assigns the number.
            if (my->remap)
            {
                const uint64_t v = my->point[my->remapDim];
                if (v < my->stop && 0 != my->remap[v])
                {
                    my->point[my->remapDim] = my->remap[v];
                    remapped = true;
                }
            }
            if (AllWithinLimits(my))
            {
                if (CheckCell(my, remapped, &result))
                {
                    break;
                }
            }
            else if (1 == my->opendims && my->point[my->opendim] >= my->stop &&
                     WithinLimit(my, 1 - my->opendim))
            {
                if (CheckCell(my, remapped, &result))
                {
                    break;
                }
            }
        }
        // Until a table exists, these maxima are the mark against which CheckCell detects a gap.
        if (!my->remap)
        {
            for (uint32_t d = 0; d < my->ndims; ++d)
            {
                if (my->point[d] > my->highestMapped[d])
                {
                    my->highestMapped[d] = my->point[d];
                }
            }
        }
        ++my->done;
        for (uint32_t d = 0; d < my->ndims; ++d)
        {
            out_point[d] = static_cast<uint32_t>(my->point[d]);
        }
        QUARN_TRACE(2, "done:%u opendims:%u opendim:%u flipdim:%u", my->done, my->opendims, my->opendim, my->flip);
        QUARN_TRACE(2, "-> %d", result);
        // Only the output gets the offset: with offset 4, coordinate 1 is handed out as 5. Once
        // the last dimension is closed opendim no longer names it, so remapDim does.
        if (result >= 0 && 0 != my->offset)
        {
            out_point[my->opendims ? my->opendim : my->remapDim] += my->offset;
        }
        return result;
    }

    // Takes the limit in the coordinates chilbert_next hands out: a caller that got coordinate 3
    // and finds it missing passes 2. The dimension must be below ndims, as it is used as an index
    // unchecked.
    int32_t chilbert_limit(chilbert* my, uint32_t dim, int32_t lim)
    {
        using namespace chilbert_detail;
        QUARN_TRACE(2, "< dim=%u lim=%u", dim, static_cast<uint32_t>(lim));
        DumpChilbertState(my, 2);
        if (my->limit[dim] != UNKNOWN_LIMIT)
        {
            QUARN_TRACE(2, "LIMIT called again on dim: %u, limit: %d", dim, lim);
            return -1;
        }
        const int64_t rel = static_cast<int64_t>(lim) - my->offset;
        // The cell handed out last lies beyond the new limit, so it is taken back: done no longer
        // counts it, and its index is tried again under the limit.
        if (rel < static_cast<int64_t>(my->point[dim]))
        {
            --my->done;
            --my->i2c;
            const uint64_t coord = my->point[dim];
            if (my->opendims > 1)
            {
                if (static_cast<uint64_t>(static_cast<int64_t>(my->highestSeen[dim])) == coord)
                {
                    --my->highestSeen[dim];
                }
                my->lastFlip = static_cast<int32_t>(coord) - 1;
            }
            if (my->highestMapped[dim] == coord)
            {
                my->highestMapped[dim] = static_cast<uint64_t>(rel);
            }
            QUARN_TRACE(2, "%lld < point[%llu] so recompute index=%llu done=%d", static_cast<long long>(rel),
                        static_cast<unsigned long long>(dim), static_cast<unsigned long long>(my->i2c),
                        static_cast<int>(my->done));
        }
        --my->opendims;
        my->opendim -= dim;
        if (1 == my->opendims)
        {
            my->remapDim = my->opendim;
            // Finds the smallest power of two above the limit, so the band covers this dimension:
            // limits 2 and 3 give 4, limit 0 gives 1.
            uint32_t stop = 1;
            while (static_cast<int64_t>(stop) <= rel)
            {
                stop <<= 1;
            }
            my->stop = stop;
            QUARN_TRACE(2, "stop:%u", my->stop);
        }
        else if (0 == my->opendims)
        {
            // Multiplies the extents, so limits 2 and 4 make 3 * 5 = 15 cells. The closing
            // dimension counts with its absolute limit, because done includes earlier bands; the
            // others were closed while offset was still 0.
            uint64_t total = 1;
            for (uint32_t d = 0; d < my->ndims; ++d)
            {
                total *= static_cast<uint64_t>((d == dim ? static_cast<int64_t>(lim) : my->limit[d]) + 1);
            }
            my->stop = static_cast<uint32_t>(total);
            QUARN_TRACE(2, "stop:%u done:%u", my->stop, my->done);
        }
        my->limit[dim] = rel;
        DumpChilbertState(my, 2);
        return 0;
    }

    void chilbert_dump(const chilbert* my, chilbert_writer in_writer, void* in_context)
    {
        using namespace chilbert_detail;
        stack_buf<1024> line;
        buf_printf(line, "CHILBERT{ ndims=%u nbits=%u open=%u:%u i2c=%llu stop=%u done=%u flip=%u limit=[",
                   my->ndims, my->nbits, my->opendims, my->opendim, static_cast<unsigned long long>(my->i2c),
                   my->stop, my->done, my->flip);
        for (uint32_t d = 0; d < my->ndims; ++d)
        {
            // An open dimension prints as 4294967295.
            buf_printf(line, d ? " %u" : "%u", static_cast<uint32_t>(my->limit[d]));
        }
        buf_printf(line, "] point=[");
        for (uint32_t d = 0; d < my->ndims; ++d)
        {
            buf_printf(line, d ? " %u" : "%u", static_cast<uint32_t>(my->point[d]));
        }
        buf_printf(line, "] }");
        // The text lives in this function's buffer, so the writer must copy what it wants to keep.
        in_writer(in_context, buf_cstr(line));
    }
}
