// StatementAttributes: SQLGetStmtAttr and SQLSetStmtAttr of one statement.
// Each standard attribute has one home (the statement's own map, a data store
// statement property, or the statement's descriptors); ids the table does not
// know are the data store statement's custom properties.
#pragma once

#include <map>

#include "ODBC/Attributes/Attributes.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace ODBC
{
    class Statement;

    class StatementAttributes : public Attributes
    {
    public:
        /// Starts from what the connection holds for its statements.
        explicit StatementAttributes(Statement& in_statement);

        /// The value a new statement starts with when the connection holds none.
        static Support::AutoPtr<Support::AttributeData> GetNewDefaultValue(SQLINTEGER in_attribute);

        void SetAttribute(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_length);
        void GetAttribute(SQLINTEGER in_attribute, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                          SQLINTEGER* out_stringLength);
        /// The current value (not a copy) of a stored, data store or custom attribute.
        const Support::AttributeData& GetAttributeData(SQLINTEGER in_attribute);

        /// A statement attribute set on the connection: stored and data store
        /// attributes follow it (asynchronous mode reaches statements another way).
        void OnConnectionAttributeSet(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_length);

        /// Puts back the data store values replaced by substitutes; run when the cursor closes.
        void RevertToSavedSettings();

    private:
        const Support::AttributeData& GetAttributeDataLocked(SQLINTEGER in_attribute);

        Statement& m_statement;
        /// Data store values from before a substitution, by attribute id.
        std::map<SQLINTEGER, Support::AutoPtr<Support::AttributeData>> m_savedValues;
    };
}
}
