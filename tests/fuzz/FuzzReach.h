// The count of inputs a fuzz target's parser accepted, which the corpus
// replay checks: a target whose every input fails before it reaches the
// parser (a file written where the parser does not look, a setting it never
// reads) would otherwise replay as a pass.
#pragma once

#include <cstddef>

namespace QuarnFuzz
{
    inline std::size_t& ParsedInputs()
    {
        static std::size_t s_count = 0;
        return s_count;
    }

    /// Called by a target when its parser delivered a result for the input.
    inline void NoteParsed()
    {
        ++ParsedInputs();
    }
}
