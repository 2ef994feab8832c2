// The task classes of the catalog functions.  Their text arguments are
// converted once, when the call is made (or posted), into the parameters of
// the connection's catalog execution: wide text from the driver manager's
// encoding, narrow text from the connection's application encoding.  A null
// argument stays null; a length other than SQL_NTS below 0 is refused before
// any task is installed.
#pragma once

#include <vector>

#include <sql.h>
#include <sqlext.h>

#include "DSI/Client/DSIMetadataTypes.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Statement/Statement.h"
#include "ODBC/Task/AsyncConfig.h"
#include "ODBC/Task/TaskSupport.h"

namespace Quarn
{
namespace ODBC
{
    /// The text type and argument conversion of one form.
    template <int WIDE>
    struct CatalogForm;

    template <>
    struct CatalogForm<1>
    {
        typedef SQLWCHAR Char;
        static Support::Variant Text(const Char* in_text, SQLSMALLINT in_length, Support::EncodingType,
                                     bool in_cutAtNul = false)
        {
            return TaskSupport::WideCatalogArgument(in_text, in_length, in_cutAtNul);
        }
    };

    template <>
    struct CatalogForm<0>
    {
        typedef SQLCHAR Char;
        static Support::Variant Text(const Char* in_text, SQLSMALLINT in_length, Support::EncodingType in_encoding,
                                     bool = false)
        {
            return TaskSupport::NarrowCatalogArgument(in_text, in_length, in_encoding);
        }
    };

    /// A catalog task class: TDerived::Parameters turns the argument record
    /// into the catalog execution's parameters.
    template <typename TDerived, typename TArguments>
    struct CatalogTask
    {
        typedef Statement THandle;
        struct Arguments : TArguments
        {
            /// The application encoding of the statement's connection (ANSI forms).
            Support::EncodingType m_encoding = Support::ENC_UTF8;
        };

        struct StoredArguments
        {
            explicit StoredArguments(const Arguments& in_arguments)
                : m_parameters(TDerived::Parameters(in_arguments, in_arguments.m_encoding))
            {
            }
            std::vector<Support::Variant> m_parameters;
        };

        static HandleUse<Statement> Find(Driver* in_driver, SQLHANDLE in_handle)
        {
            return TaskSupport::FindStatement(in_driver, in_handle);
        }

        static SQLRETURN Execute(Statement& io_statement, const std::vector<Support::Variant>& in_parameters)
        {
            return io_statement.GetParentConnection()->ExecuteCatalogFunction(io_statement, TDerived::CATALOG_ID,
                                                                             in_parameters);
        }

        static SQLRETURN DoSynchronously(Statement& io_statement, Arguments& in_arguments)
        {
            return Execute(io_statement, TDerived::Parameters(in_arguments, in_arguments.m_encoding));
        }

        static SQLRETURN RunAsynchronously(Statement& io_statement, StoredArguments& in_stored)
        {
            return Execute(io_statement, in_stored.m_parameters);
        }

        static SQLRETURN Complete(ODBCTask&, Arguments&, SQLRETURN in_result) { return in_result; }
    };

    template <typename TChar, int COUNT>
    struct CatalogTextArguments
    {
        TChar* m_text[COUNT];
        SQLSMALLINT m_length[COUNT];
    };

    /// The catalog functions whose arguments are texts only.
    template <int WIDE, int COUNT, quarn_uint32 ASYNC, SQLUSMALLINT FUNCTION, quarn_int32 CATALOG, bool CUT_LAST>
    struct TextCatalogTask
        : CatalogTask<TextCatalogTask<WIDE, COUNT, ASYNC, FUNCTION, CATALOG, CUT_LAST>,
                      CatalogTextArguments<typename CatalogForm<WIDE>::Char, COUNT>>
    {
        static constexpr quarn_uint32 ASYNC_ID = ASYNC;
        static constexpr SQLUSMALLINT FUNCTION_ID = FUNCTION;
        static constexpr quarn_int32 CATALOG_ID = CATALOG;
        static constexpr const char* TASK_NAME = "CatalogTask";

        static std::vector<Support::Variant>
        Parameters(const CatalogTextArguments<typename CatalogForm<WIDE>::Char, COUNT>& in_arguments,
                   Support::EncodingType in_encoding)
        {
            std::vector<Support::Variant> parameters;
            for (int i = 0; i < COUNT; ++i)
            {
                parameters.push_back(CatalogForm<WIDE>::Text(in_arguments.m_text[i], in_arguments.m_length[i],
                                                             in_encoding, CUT_LAST && (COUNT - 1 == i)));
            }
            return parameters;
        }
    };

    template <int WIDE>
    using SQLTablesTask = TextCatalogTask<WIDE, 4, ASYNC_SQLTABLES, SQL_API_SQLTABLES, DSI::DSI_MDT_TABLES, true>;
    template <int WIDE>
    using SQLColumnsTask = TextCatalogTask<WIDE, 4, ASYNC_SQLCOLUMNS, SQL_API_SQLCOLUMNS, DSI::DSI_MDT_COLUMNS, false>;
    template <int WIDE>
    using SQLColumnPrivilegesTask = TextCatalogTask<WIDE, 4, ASYNC_SQLCOLUMNPRIVILEGES, SQL_API_SQLCOLUMNPRIVILEGES,
                                                    DSI::DSI_MDT_COLUMN_PRIVILEGES, false>;
    template <int WIDE>
    using SQLPrimaryKeysTask =
        TextCatalogTask<WIDE, 3, ASYNC_SQLPRIMARYKEYS, SQL_API_SQLPRIMARYKEYS, DSI::DSI_MDT_PRIMARY_KEYS, false>;
    template <int WIDE>
    using SQLTablePrivilegesTask = TextCatalogTask<WIDE, 3, ASYNC_SQLTABLEPRIVILEGES, SQL_API_SQLTABLEPRIVILEGES,
                                                   DSI::DSI_MDT_TABLE_PRIVILEGES, false>;
    template <int WIDE>
    using SQLProceduresTask =
        TextCatalogTask<WIDE, 3, ASYNC_SQLPROCEDURES, SQL_API_SQLPROCEDURES, DSI::DSI_MDT_PROCEDURES, false>;
    template <int WIDE>
    using SQLProcedureColumnsTask = TextCatalogTask<WIDE, 4, ASYNC_SQLPROCEDURECOLUMNS, SQL_API_SQLPROCEDURECOLUMNS,
                                                    DSI::DSI_MDT_PROCEDURE_COLUMNS, false>;
    template <int WIDE>
    using SQLForeignKeysTask =
        TextCatalogTask<WIDE, 6, ASYNC_SQLFOREIGNKEYS, SQL_API_SQLFOREIGNKEYS, DSI::DSI_MDT_FOREIGN_KEYS, false>;

    template <typename TChar>
    struct StatisticsArguments : CatalogTextArguments<TChar, 3>
    {
        SQLUSMALLINT m_unique;
        SQLUSMALLINT m_reserved;
    };

    template <int WIDE>
    struct SQLStatisticsTask
        : CatalogTask<SQLStatisticsTask<WIDE>, StatisticsArguments<typename CatalogForm<WIDE>::Char>>
    {
        static constexpr quarn_uint32 ASYNC_ID = ASYNC_SQLSTATISTICS;
        static constexpr SQLUSMALLINT FUNCTION_ID = SQL_API_SQLSTATISTICS;
        static constexpr quarn_int32 CATALOG_ID = DSI::DSI_MDT_STATISTICS;
        static constexpr const char* TASK_NAME = "SQLStatisticsTask";

        static std::vector<Support::Variant>
        Parameters(const StatisticsArguments<typename CatalogForm<WIDE>::Char>& in_arguments,
                   Support::EncodingType in_encoding)
        {
            std::vector<Support::Variant> parameters;
            for (int i = 0; i < 3; ++i)
            {
                parameters.push_back(
                    CatalogForm<WIDE>::Text(in_arguments.m_text[i], in_arguments.m_length[i], in_encoding));
            }
            parameters.push_back(Support::Variant(static_cast<quarn_uint16>(in_arguments.m_unique)));
            parameters.push_back(Support::Variant(static_cast<quarn_uint16>(in_arguments.m_reserved)));
            return parameters;
        }
    };

    template <typename TChar>
    struct SpecialColumnsArguments : CatalogTextArguments<TChar, 3>
    {
        SQLUSMALLINT m_identifierType;
        SQLUSMALLINT m_scope;
        SQLUSMALLINT m_nullable;
    };

    template <int WIDE>
    struct SQLSpecialColumnsTask
        : CatalogTask<SQLSpecialColumnsTask<WIDE>, SpecialColumnsArguments<typename CatalogForm<WIDE>::Char>>
    {
        static constexpr quarn_uint32 ASYNC_ID = ASYNC_SQLSPECIALCOLUMNS;
        static constexpr SQLUSMALLINT FUNCTION_ID = SQL_API_SQLSPECIALCOLUMNS;
        static constexpr quarn_int32 CATALOG_ID = DSI::DSI_MDT_SPECIAL_COLUMNS;
        static constexpr const char* TASK_NAME = "SQLSpecialColumnsTask";

        static std::vector<Support::Variant>
        Parameters(const SpecialColumnsArguments<typename CatalogForm<WIDE>::Char>& in_arguments,
                   Support::EncodingType in_encoding)
        {
            std::vector<Support::Variant> parameters;
            parameters.push_back(Support::Variant(static_cast<quarn_uint16>(in_arguments.m_identifierType)));
            for (int i = 0; i < 3; ++i)
            {
                parameters.push_back(
                    CatalogForm<WIDE>::Text(in_arguments.m_text[i], in_arguments.m_length[i], in_encoding));
            }
            // The scope as the catalog execution has always read it.
            parameters.push_back(Support::Variant(static_cast<quarn_int16>(in_arguments.m_scope)));
            parameters.push_back(Support::Variant(static_cast<quarn_uint16>(in_arguments.m_nullable)));
            return parameters;
        }
    };

    struct GetTypeInfoArguments
    {
        SQLSMALLINT m_dataType;
    };

    /// One class for both exports.
    struct SQLGetTypeInfoTask : CatalogTask<SQLGetTypeInfoTask, GetTypeInfoArguments>
    {
        static constexpr quarn_uint32 ASYNC_ID = ASYNC_SQLGETTYPEINFO;
        static constexpr SQLUSMALLINT FUNCTION_ID = SQL_API_SQLGETTYPEINFO;
        static constexpr quarn_int32 CATALOG_ID = DSI::DSI_MDT_TYPE_INFO;
        static constexpr const char* TASK_NAME = "SQLGetTypeInfoTask";

        static std::vector<Support::Variant> Parameters(const GetTypeInfoArguments& in_arguments, Support::EncodingType)
        {
            return {Support::Variant(static_cast<quarn_int16>(in_arguments.m_dataType))};
        }
    };
}
}
