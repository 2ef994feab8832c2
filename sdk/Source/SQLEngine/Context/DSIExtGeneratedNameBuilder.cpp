// DSIExtGeneratedNameBuilder: names for the columns the statement left unnamed.
#include "SQLEngine/Context/DSIExtGeneratedNameBuilder.h"

#include "SQLEngine/Parser/PSParseNode.h"
#include "SQLEngine/Parser/PSParseNodeTypes.h"
#include "SQLEngine/Parser/PSSql92Generator.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        // Gives the text that one node adds to a name. A parent node has to be printed as an SQL
        // fragment, while other nodes supply their own text.
        Support::quarn_wstring NodeText(PSParseNode* in_node, PSSql92Generator& io_printer)
        {
            if (PS_DT_PARENT == in_node->GetDataType())
            {
                return io_printer.GenerateSqlFragment(in_node);
            }
            Support::quarn_wstring text = in_node->ToString();
            const quarn_int32 length = text.GetLength();
            const char16_t* chars = text.GetConstBuffer();
            // Only the outer quotes of a literal are dropped, so 'East' becomes East. The length
            // test keeps a lone quote, which is both first and last character, from reaching
            // Substr with a length of -1; '' passes and yields an empty text.
            if ((PS_DT_LITERAL == in_node->GetDataType()) && (length >= 2) && (u'\'' == chars[0]) &&
                (u'\'' == chars[length - 1]))
            {
                return text.Substr(1, length - 2);
            }
            return text;
        }
    }

    // The incoming value of io_name is ignored and overwritten. With no explicit name, the
    // literals 'East' and 'West' and the suffix Total give East_West_Total.
    Support::quarn_wstring DSIExtGeneratedNameBuilder::GenerateName(Support::quarn_wstring& io_name,
                                                                    const Support::quarn_wstring& in_suffix,
                                                                    const Support::quarn_wstring& in_explicitName,
                                                                    const std::vector<PSParseNode*>& in_nodes)
    {
        io_name = in_explicitName;
        // The test is for null, not for empty: an explicit name that is empty but not null is
        // kept, and the nodes are not used.
        if (io_name.IsNull())
        {
            io_name = Support::quarn_wstring::GetEmptyString();
            PSSql92Generator printer(false, false);
            bool first = true;
            for (PSParseNode* node : in_nodes)
            {
                if (!first)
                {
                    io_name += Support::quarn_wstring(u"_");
                }
                first = false;
                io_name += NodeText(node, printer);
            }
        }
        // The suffix is added to explicit names as well, so Region with the suffix Total becomes
        // Region_Total.
        if (!in_suffix.IsNull())
        {
            io_name += Support::quarn_wstring(u"_");
            io_name += in_suffix;
        }
        return io_name;
    }
}
}
