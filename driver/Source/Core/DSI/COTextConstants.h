// The constant texts the driver's sources share: the labels of the setup
// dialogs' option lists (the index of an entry is the number stored for it),
// the Cassandra type names, the fragments of CQL text the data engine puts
// together, and the product-value keys.  Nothing writes them.
#pragma once

#include "Support/PlatformAbstraction/quarn_wstring.h"

#include <array>
#include <string_view>

namespace Quarn
{
namespace ZizedovirIROZ
{
    // Option lists, built on first use.
    const std::array<Support::quarn_wstring, 3>& GetAuthMechanismLabels();
    // The last entry, LOCAL_ONE, stands for the stored value 10.
    const std::array<Support::quarn_wstring, 9>& GetTunableConsistencyLabels();
    const std::array<Support::quarn_wstring, 2>& GetLoadBalancingLabels();
    const std::array<Support::quarn_wstring, 3>& GetQueryModeLabels();

    // The stored consistency value of an entry of the consistency list.
    constexpr quarn_uint32 ConsistencyValueOfLabel(size_t in_index) { return (8 == in_index) ? 10 : static_cast<quarn_uint32>(in_index); }

    // Cassandra type names, in declaration order.
    constexpr std::array<std::string_view, 25> CO_CASSANDRA_TYPE_NAMES = {
        "ascii", "bigint", "blob", "boolean", "counter", "date", "decimal", "double", "float",
        "inet", "int", "list", "map", "set", "smallint", "text", "time", "timestamp",
        "timeuuid", "tinyint", "uuid", "varchar", "varint", "udt", "tuple"};

    // CQL fragments; the spaces belong to the values.
    constexpr std::string_view CO_CQL_SELECT = "SELECT";
    constexpr std::string_view CO_CQL_LIST = "LIST";
    constexpr std::string_view CO_CQL_WHERE = " WHERE ";
    constexpr std::string_view CO_CQL_LIMIT = " LIMIT ";
    constexpr std::string_view CO_CQL_AND = " AND ";
    constexpr std::string_view CO_CQL_IN = " IN ";
    constexpr std::string_view CO_CQL_SOLR_QUERY = "solr_query";
    constexpr std::string_view CO_CQL_EQUAL = " = ";
    constexpr std::string_view CO_CQL_GREATER = " > ";
    constexpr std::string_view CO_CQL_LESS = " < ";
    constexpr std::string_view CO_CQL_GREATER_EQUAL = " >= ";
    constexpr std::string_view CO_CQL_LESS_EQUAL = " <= ";
    constexpr std::string_view CO_CQL_NOT_EQUAL = " != ";
    constexpr std::string_view CO_CQL_LIKE = " LIKE ";
    constexpr std::string_view CO_CQL_NULL = " NULL ";
    constexpr std::string_view CO_CQL_TRUNCATE = "TRUNCATE ";
    constexpr std::string_view CO_CQL_TRUNCATE_TABLE = "TRUNCATE TABLE";
    constexpr std::string_view CO_CQL_UTC_SUFFIX = "+0000";
    constexpr std::string_view CO_CQL_BLOB_PREFIX = "0x";
    // Release versions below this read the old system schema tables.
    constexpr std::string_view CO_SCHEMA_REFERENCE_VERSION = "3.0";

    // Product-value keys, and the null text a product value is compared with
    // to tell whether it is set.
    const Support::quarn_wstring& GetEnableAsynchronousWritesKey();
    const Support::quarn_wstring& GetEnableJoinsKey();
    const Support::quarn_wstring& GetNullText();
}
}
