// ODBCSemantics: the hooks through which a data source adjusts how the ODBC
// layer behaves, with the default answers of a data source that adjusts
// nothing.  The driver makes one (IDriver::CreateODBCSemantics) and the ODBC
// layer keeps it for the life of the process.  It holds no data.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace Support
{
    class SqlCData;
    class SqlTypeMetadata;
}

namespace DSI
{
    class IConnection;
    class IQueryExecutor;
    class IStatement;

    class ODBCSemantics
    {
    public:
        virtual ~ODBCSemantics() = default;

        // ---- connections ----

        /// A connection attempt begins (0 a browse connect, 1 SQLConnect,
        /// 2 SQLDriverConnect); nothing by default.
        virtual void OnConnectBegin(IConnection* in_connection, quarn_int32 in_connectKind) {}

        /// How the keys of connection settings are case-folded: 0, not at all.
        virtual quarn_int32 GetSettingKeyCaseFolding() { return 0; }

        /// Whether auto-commit may be turned off without an error on a data
        /// source without transactions.
        virtual bool CanDisableAutoCommitWithoutTransactions() { return false; }

        /// Whether SQLConnect leaves out an empty user name or password.
        virtual bool SkipsEmptyUid() { return false; }
        virtual bool SkipsEmptyPwd() { return false; }

        // ---- statements ----

        /// Whether the connection accepts the automatic population of the IPD.
        virtual bool AcceptsAutoIPD(IConnection* in_connection) { return true; }

        /// The catalog a catalog function uses when the application gives
        /// none: the current catalog (DSI_CONN_CURRENT_CATALOG) of the
        /// statement's connection.
        virtual Support::quarn_wstring GetCurrentCatalog(quarn_int32 in_catalogFunctionId, IStatement* in_statement);

        // ---- cursors ----

        /// The row limit the data source imposes on a statement; 0 is none.
        virtual quarn_uint64 GetRowLimit(IStatement* in_statement) { return 0; }

        /// Called when a fetch stops at the limit of GetRowLimit: a data
        /// source that sets a limit must override both.  Reaching the base is
        /// a programming error.
        virtual void OnRowLimitReached(IStatement* in_statement);

        /// Called before SQLGetData converts a column; nothing by default.
        virtual void OnGetData(IStatement* in_statement, quarn_uint16 in_column,
                               Support::SqlTypeMetadata* in_columnMetadata, Support::SqlCData* in_target)
        {
        }

        /// Whether scrolling cursors are refused on the connection.
        virtual bool IsScrollingRejected(IConnection* in_connection) { return true; }

        /// Whether the full length of a value is computed in a context (0 and
        /// 1 are the two retrieval contexts of the ODBC layer).
        virtual bool ShouldComputeFullLength(quarn_int32 in_context, Support::SqlTypeMetadata* in_metadata)
        {
            return (0 == in_context) || (1 == in_context);
        }

        /// Whether the IRD reports the lengths and octet lengths of a column.
        virtual bool ReportsColumnLengths(Support::SqlTypeMetadata* in_metadata) { return true; }

        // ---- parameters ----

        /// Whether an internal parameter status array replaces the
        /// application's for an execution of in_parameterSets sets.
        virtual bool UseInternalParamStatusArray(IQueryExecutor* in_executor, quarn_uint16* in_statusArray,
                                                 quarn_uint16* in_operationArray, quarn_uint64 in_parameterSets)
        {
            return false;
        }
    };
}
}
