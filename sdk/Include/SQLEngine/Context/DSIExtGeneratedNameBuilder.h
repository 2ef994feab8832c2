// DSIExtGeneratedNameBuilder: the default object of the engine services that
// names the columns the statement left unnamed; a data store may replace it.
#pragma once

#include "Support/PlatformAbstraction/quarn_wstring.h"

#include <vector>

namespace Quarn
{
namespace SQLEngine
{
    class PSParseNode;

    class DSIExtGeneratedNameBuilder
    {
    public:
        virtual ~DSIExtGeneratedNameBuilder() = default;

        /// The explicit name when it is not the null string, else the texts
        /// of the nodes joined by "_" (a non-terminal printed back as SQL, a
        /// quoted literal without its quotes); then "_" and the suffix when
        /// the suffix is not the null string.  The name is also written to
        /// io_name.
        virtual Support::quarn_wstring GenerateName(Support::quarn_wstring& io_name,
                                                    const Support::quarn_wstring& in_suffix,
                                                    const Support::quarn_wstring& in_explicitName,
                                                    const std::vector<PSParseNode*>& in_nodes);
    };
}
}
