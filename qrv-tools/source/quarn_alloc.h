// Allocation of the tools library.
//
// MALLOC and REALLOC are the standard heap with failures turned into the
// standard allocation failure (after the throw trace).  Scratch blocks are
// temporary buffers taken from the caller's stack when small and from the
// heap otherwise; an 8-byte header in front of each marks which, so that the
// release frees only heap blocks.
#pragma once

#include <alloca.h>
#include <cstddef>
#include <cstdint>
#include <string>

#include "buf.h"

namespace Quarn {

constexpr std::uint32_t _malloca_stack_marker = 0xCCCC;
constexpr std::uint32_t _malloca_heap_marker = 0xDDDD;

// The standard heap; a null result for a non-zero size throws std::bad_alloc.
void* MALLOC(std::size_t in_size);

// Resizes io_ptr in place; on failure for a non-zero size frees the old block
// and clears the pointer first when in_freeOnFailure asks for it, then throws
// std::bad_alloc.  Size 0 passes the standard heap's result through.
void REALLOC(void*& io_ptr, std::size_t in_size, bool in_freeOnFailure);

// The marker of a scratch block (pointer past its header); a block with
// neither marker ends the process.
std::uint32_t _getMallocaType(const void* in_block);

// Turns a block that could not be obtained into std::bad_alloc after the
// throw trace; passes any other block through.
void* _handle_malloca_result(void* in_block);

// Marks raw stack memory (header included) as a stack scratch block.
void* _quarn_malloca_stack(void* in_raw);

// A heap scratch block of in_size usable bytes (null on failure).
void* _quarn_malloca_heap(std::size_t in_size);

// Releases a scratch block: freed only when its header marks a heap block.
void quarn_freea(void* in_block);

// The system's message text for an operating-system error number (the
// errno numbering here).
std::string Win32ErrorToString(int in_errorCode);

} // namespace Quarn

// A scratch block of in_size bytes in the caller's frame (small) or on the heap.
#define QUARN_MALLOCA(in_size)                                                                    \
    ::Quarn::_handle_malloca_result(                                                              \
        ((in_size) + ::Quarn::QUARN_SCRATCH_HEADER <= ::Quarn::QUARN_STACK_BLOCK)                 \
            ? ::Quarn::_quarn_malloca_stack(alloca((in_size) + ::Quarn::QUARN_SCRATCH_HEADER))    \
            : ::Quarn::_quarn_malloca_heap(in_size))
