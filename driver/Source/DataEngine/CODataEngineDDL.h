// The CQL texts of CREATE TABLE and DROP TABLE: identifiers quoted one by
// one (lower-cased unless names are case-sensitive, embedded quotes
// doubled), column types as the statement's type metadata names them, and
// the key columns of every primary-key constraint in one PRIMARY KEY list.
#pragma once

#include "DSI/Core/IColumns.h"
#include "SQLEngine/Core/TableConstraint.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/quarn_string.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

#include <vector>

namespace Quarn
{
namespace ZizedovirIROZ
{
    // "CONoPrimaryKeyInCreateTable" without a constraint,
    // "COUniqueConstraintNoSupported" for a UNIQUE one,
    // "CONotNullOutsideKeyNoSupported" for a NOT NULL column outside the key.
    Support::quarn_string BuildCreateTableText(const Support::quarn_wstring& in_schema,
                                               const Support::quarn_wstring& in_table, DSI::IColumns* in_columns,
                                               const std::vector<Support::AutoPtr<SQLEngine::TableConstraint>>& in_constraints,
                                               bool in_caseSensitive);

    // The columns of the table that BuildCreateTableText's text makes, as
    // indices of in_columns in the order Cassandra keeps them (and SQLColumns
    // lists them, and an INSERT without a column list takes its values): the
    // partition key, the clustering columns as the key lists them, then the
    // others by the bytes of their names as the table holds them.
    std::vector<quarn_uint16> KeptColumnOrder(DSI::IColumns* in_columns,
                                              const std::vector<Support::AutoPtr<SQLEngine::TableConstraint>>& in_constraints,
                                              bool in_caseSensitive);

    Support::quarn_string BuildDropTableText(const Support::quarn_wstring& in_schema, const Support::quarn_wstring& in_table,
                                             bool in_caseSensitive);
}
}
