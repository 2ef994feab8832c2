// The SQLSTATE value and the table that gives the SQLSTATE of every
// diagnostic state (warnings 0 to 14, errors 15 to 106).

#include "Support/Exceptions/SQLState.h"

#include <cstring>

#include "Support/QuarnAssert.h"

namespace Quarn::Support {

namespace SQLStateDetail {

constexpr int DIAG_STATE_COUNT = LAST_ERROR + 1;

constexpr const char s_diagStateTable[DIAG_STATE_COUNT][6] = {
    "01000", "01001", "01002", "01003", "01004", "01006", "01007", "01S00", "01S01", "01S02",
    "01S05", "01S06", "01S07", "01S08", "01S09", "07001", "07002", "07005", "07006", "07009",
    "07S01", "08001", "08002", "08003", "08004", "08007", "08S01", "21000", "21S01", "21S02",
    "22001", "22002", "22003", "22007", "22008", "22012", "22015", "22018", "22019", "22025",
    "22026", "23000", "24000", "25000", "25S01", "25S02", "25S03", "28000", "34000", "3C000",
    "3D000", "3F000", "40001", "40002", "40003", "42000", "42S01", "42S02", "42S11", "42S12",
    "42S21", "42S22", "44000", "HY000", "HY001", "HY003", "HY004", "HY007", "HY008", "HY009",
    "HY010", "HY011", "HY012", "HY013", "HY014", "HY015", "HY016", "HY017", "HY018", "HY019",
    "HY020", "HY021", "HY024", "HY090", "HY091", "HY092", "HY095", "HY096", "HY097", "HY098",
    "HY099", "HY100", "HY101", "HY103", "HY104", "HY105", "HY106", "HY107", "HY109", "HY110",
    "HY111", "HYC00", "HYT00", "HYT01", "IM007", "IM008", "IM009"};

static_assert(FIRST_WARNING == 0 && LAST_WARNING == 14 && FIRST_ERROR == 15 && LAST_ERROR == 106,
              "the table covers every diagnostic state");
static_assert(DIAG_GENERAL_ERROR == 63, "HY000 sits at the general error");

} // namespace SQLStateDetail

SQLState::SQLState(const char* in_sqlState)
{
    QUARN_ASSERT(in_sqlState);
    std::size_t length = strnlen(in_sqlState, 5);
    std::memcpy(m_state, in_sqlState, length);
}

SQLState::SQLState(DiagState in_diagState)
{
    QUARN_ASSERT(((FIRST_WARNING <= in_diagState) && (LAST_WARNING >= in_diagState)) ||
                 ((FIRST_ERROR <= in_diagState) && (LAST_ERROR >= in_diagState)));
    std::memcpy(m_state, SQLStateDetail::s_diagStateTable[in_diagState], 5);
}

bool SQLState::IsSet() const
{
    for (char c : m_state)
    {
        if ('\0' != c)
        {
            return true;
        }
    }
    return false;
}

bool SQLState::operator==(const SQLState& in_other) const
{
    return 0 == std::memcmp(m_state, in_other.m_state, sizeof(m_state));
}

} // namespace Quarn::Support
