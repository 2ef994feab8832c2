// The two refusals of a text in the fallback mode, in the order they are
// reported.
#include "DataEngine/COFallbackRefusal.h"

#include "Support/Exceptions/SQLState.h"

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
