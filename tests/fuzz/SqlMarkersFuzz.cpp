// A parameter marker against the literal it stands for, through the engine
// over the typed in-memory tables.  The input is a binding's name, a colon
// and a SQL text in which each '@' is the value: the text runs once with the
// binding's literal in place of each '@' and with a marker there, bound
// with the binding's C and SQL types, prepared and run twice and run once
// by SQLExecDirect (MarkerLiteralCheck.h says what must agree).  A
// disagreement not among the known ones, a crash, an assertion or a
// sanitizer report is a finding.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "FuzzSupport.h"
#include "MarkerLiteralCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    using namespace QuarnMarkerCheck;
    const std::string input = QuarnFuzz::Text(in_data, in_size);
    const std::size_t colon = input.find(':');
    if (std::string::npos == colon)
    {
        return 0;
    }
    const std::string name = input.substr(0, colon);
    const Binding* found = FindBinding(name);
    const Binding& binding = (nullptr != found) ? *found : Bindings()[name.size() % Bindings().size()];
    // The cases of a fault known to read freed memory would end every
    // replay under the sanitizers with that report.
    std::string markerText = input.substr(colon + 1);
    std::replace(markerText.begin(), markerText.end(), '@', '?');
    if (nullptr != quarn_marker_case_not_run(markerText.c_str(), binding.m_name))
    {
        return 0;
    }
    const Outcome outcome = Check(binding, input.substr(colon + 1));
    if (!outcome.m_finding.empty() && (nullptr == FindKnown(outcome.m_markerText, binding)))
    {
        std::fputs(Show(outcome, binding).c_str(), stderr);
        std::abort();
    }
    return 0;
}
