// The five-character ODBC SQLSTATE as a value.
//
// Eight bytes: the five characters followed by three zero bytes, so the state
// reads as a NUL-terminated text; all eight zero means "no state".  A state
// is built from text or from a diagnostic state through the fixed table that
// gives the SQLSTATE of every DiagState.
#pragma once

#include "Support/Exceptions/DiagState.h"

namespace Quarn::Support {

class SQLState
{
public:
    // The empty state.
    SQLState() = default;

    // The first five characters of the text; a null text ends the process.
    explicit SQLState(const char* in_sqlState);

    // The table entry of the state; a state outside the table ends the process.
    explicit SQLState(DiagState in_diagState);

    // True when any of the eight bytes is non-zero.
    bool IsSet() const;

    // The state as a NUL-terminated text ("" when not set).
    const char* GetState() const { return m_state; }

    bool operator==(const SQLState& in_other) const;
    bool operator!=(const SQLState& in_other) const { return !(*this == in_other); }

private:
    char m_state[8] = {};
};

static_assert(sizeof(SQLState) == 8, "an SQLSTATE is eight bytes");

} // namespace Quarn::Support
