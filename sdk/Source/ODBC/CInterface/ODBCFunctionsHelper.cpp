// The function tables of SQLGetFunctions, built once from two lists.
#include "ODBC/CInterface/ODBCFunctionsHelper.h"

#include <algorithm>
#include <array>
#include <cstring>

using namespace Quarn::ODBC;

namespace ODBCFunctionsHelperDetail
{
    // SQLCancelHandle by the identifier of this platform's headers, which the
    // driver manager's applications ask with.
    const SQLUSMALLINT ODBC3_FUNCTIONS[] = {
        1001, 4,  72, 55, 5,  SQL_API_SQLCANCELHANDLE, 1003, 6,  56, 40,   7,    1004, 57,   8,    58,   9,    41,   71,   1005, 11,
        12,   59, 13, 1021, 60, 1006, 16, 1007, 17, 43, 1008, 1009, 1010, 1011, 1012, 44, 45, 1014, 47, 61,
        62,   63, 18, 48, 19, 65, 66, 67, 49, 20, 1016, 21, 1017, 1018, 1019, 1020, 52, 53, 70, 54};

    // Identifiers 6, 16 and 72 stand in the ODBC 3 list too, so IsSupported accepts them before it
    // looks here.
    const SQLUSMALLINT ODBC2_FUNCTIONS[] = {1, 2, 3, 72, 6, 10, 14, 15, 16, 22, 23, 42, 46, 50, 51, 64};

    /// An ODBC 2 identifier and its ODBC 3 counterpart.
    const SQLUSMALLINT ODBC2_TO_ODBC3[][2] = {{1, 1001},  {2, 1001},  {3, 1001},  {6, 6},     {10, 1011},
                                              {14, 1006}, {15, 1006}, {16, 1006}, {22, 72},   {23, 1005},
                                              {42, 1007}, {46, 1014}, {50, 1016}, {51, 1020}, {64, 1020}};

    template <size_t N>
    bool Contains(const SQLUSMALLINT (&in_list)[N], SQLUSMALLINT in_id)
    {
        return std::find(std::begin(in_list), std::end(in_list), in_id) != std::end(in_list);
    }

    struct Tables
    {
        Tables()
        {
            // The arrays start out indeterminate, and the bits below are added with |=, so both
            // must be cleared first.
            m_odbc2.fill(0);
            m_odbc3.fill(0);
            for (SQLUSMALLINT id : ODBC3_FUNCTIONS)
            {
                // m_odbc2 has 100 entries; identifiers such as 1001 have no place in it and go
                // into the bitmap alone.
                if (id < 100)
                {
                    m_odbc2[id] = SQL_TRUE;
                }
                // One bit per identifier, 16 to a word: 1001 is 62 * 16 + 9, so it sets bit 9 of
                // word 62.
                m_odbc3[id >> 4] |= static_cast<SQLUSMALLINT>(1u << (id & 0xF));
            }
            // These go into the ODBC 2 table only. The index needs no check while each identifier
            // in the list stays below 100.
            for (SQLUSMALLINT id : ODBC2_FUNCTIONS)
            {
                m_odbc2[id] = SQL_TRUE;
            }
        }
        std::array<SQLUSMALLINT, 100> m_odbc2;
        std::array<SQLUSMALLINT, SQL_API_ODBC3_ALL_FUNCTIONS_SIZE> m_odbc3;
    };

    const Tables& TheTables()
    {
        // Built on the first call and shared afterwards; C++ makes the initialization of a local
        // static happen once even with several threads.
        static const Tables tables;
        return tables;
    }
}

using namespace ODBCFunctionsHelperDetail;

void ODBCFunctionsHelper::GetFunctionsODBC3(SQLUSMALLINT* out_bitmap)
{
    // Copies the whole bitmap, so the caller's array needs SQL_API_ODBC3_ALL_FUNCTIONS_SIZE
    // elements.
    std::memcpy(out_bitmap, TheTables().m_odbc3.data(), sizeof(TheTables().m_odbc3));
}

void ODBCFunctionsHelper::GetFunctionsODBC2(SQLUSMALLINT* out_table)
{
    // The caller's array needs 100 elements.
    std::memcpy(out_table, TheTables().m_odbc2.data(), sizeof(TheTables().m_odbc2));
}

bool ODBCFunctionsHelper::IsSupported(SQLUSMALLINT in_functionId, bool in_isOdbc2Application)
{
    if (Contains(ODBC3_FUNCTIONS, in_functionId))
    {
        return true;
    }
    if (!Contains(ODBC2_FUNCTIONS, in_functionId))
    {
        return false;
    }
    if (in_isOdbc2Application)
    {
        return true;
    }
    // For an ODBC 3 application an old identifier counts as supported through its counterpart: 10
    // maps to 1011, which is in the ODBC 3 list, so the answer is true.
    for (const auto& pair : ODBC2_TO_ODBC3)
    {
        if (pair[0] == in_functionId)
        {
            return Contains(ODBC3_FUNCTIONS, pair[1]);
        }
    }
    return false;
}
