// Attributes: the base of the environment's, connections' and statements'
// attribute stores.  It holds a value map from attribute id to owned value
// under a re-entrant lock, and owns the only two conversions between an
// application's attribute argument or buffer and a value.
#pragma once

#include <map>

#include <sql.h>

#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/CriticalSection.h"

namespace Quarn
{
namespace ODBC
{
    class DiagManager;

    class Attributes
    {
    public:
        virtual ~Attributes() = default;

        /// A value of the kind from an attribute argument: integer kinds take
        /// the pointer argument's own value, the wide-string kind reads the
        /// buffer (length in bytes, or SQL_NTS).
        static Support::AutoPtr<Support::AttributeData> MakeNewAttrData(Support::AttributeType in_type,
                                                                       SQLPOINTER in_value, SQLINTEGER in_length);

        /// Writes a value into an application buffer: integers at their width,
        /// text in the driver manager's wide encoding with 01004 on truncation.
        void ExtractAttrData(const Support::AttributeData& in_data, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                             SQLINTEGER* out_stringLength);

    protected:
        explicit Attributes(DiagManager& in_warningTarget) : m_warningTarget(in_warningTarget) {}

        std::map<quarn_int32, Support::AutoPtr<Support::AttributeData>> m_values;
        Support::CriticalSection m_attributesLock;
        DiagManager& m_warningTarget;
    };
}
}
