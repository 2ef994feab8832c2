// AEQColumnName: a qualified column name of four parts (catalog, schema,
// table, column), each with a flag telling whether it was written quoted. An
// unwritten part is empty.
#pragma once

#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace SQLEngine
{
    using Support::quarn_wstring;

    struct AEQColumnName
    {
        quarn_wstring m_catalog = quarn_wstring::GetEmptyString();
        bool m_isCatalogQuoted = false;
        quarn_wstring m_schema = quarn_wstring::GetEmptyString();
        bool m_isSchemaQuoted = false;
        quarn_wstring m_table = quarn_wstring::GetEmptyString();
        bool m_isTableQuoted = false;
        quarn_wstring m_column = quarn_wstring::GetEmptyString();
        bool m_isColumnQuoted = false;
    };
}
}
