// The two refusals of a text in the fallback mode, in the order they are
// reported.
#include "DataEngine/COFallbackRefusal.h"

#include "Core/DSI/COError.h"

#include "Support/Exceptions/SQLState.h"

#include <initializer_list>
#include <string_view>

namespace Quarn
{
namespace ZizedovirIROZ
{
    bool IsRequestFailure(const Support::ErrorException& in_error)
    {
        const Support::SQLState state =
            in_error.HasCustomSQLState() ? in_error.GetSQLState() : Support::SQLState(in_error.GetDiagState());
        const std::string_view code(state.GetState());
        return code.starts_with("08") || (code == "HYT00") || (code == "HYT01") || (code == "HY008");
    }

    bool IsFailureBesideTheText(const Support::ErrorException& in_error)
    {
        if (IsRequestFailure(in_error))
        {
            return true;
        }
        for (const char* key : {"COSchemaUnreadForTable", "COTableMadeAgain", "COStatementForgotten",
                                "COSessionOfOtherProcess", "CONoSessionFound"})
        {
            if (IsCOError(in_error, key))
            {
                return true;
            }
        }
        // The node's refusals of a statement come with their own states
        // (42000, 42S02, 42S22); its failures have the general one.
        return (0 != ClientErrorCodeOf(in_error)) && !in_error.HasCustomSQLState() &&
               (Support::DIAG_GENERAL_ERROR == in_error.GetDiagState());
    }

    Support::ErrorException BothRefusals(const Support::ErrorException& in_engineRefusal,
                                         const Support::ErrorException& in_cassandraRefusal)
    {
        const bool nodeFirst = IsRequestFailure(in_cassandraRefusal);
        Support::ErrorException both(nodeFirst ? in_cassandraRefusal : in_engineRefusal);
        both.AddFollowingRecord(nodeFirst ? in_engineRefusal : in_cassandraRefusal);
        return both;
    }
}
}
