// Cutting a qualified name (catalog, schema and table joined by points, or a
// name followed by bracketed parts) into its parts; double quotes protect
// points and brackets inside a part, and a quote doubled inside them is one
// quote of the part.
#pragma once

#include "Support/PlatformAbstraction/quarn_string.h"

#include <vector>

namespace Quarn
{
namespace ZizedovirIROZ
{
    // Appends each part found to io_parts (which is not emptied first).
    void SplitQualifiedName(const Support::quarn_string& in_text, std::vector<Support::quarn_string>& io_parts);
}
}
