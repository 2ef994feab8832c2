#include "ODBC/QueryManager/QueryExecutor.h"

#include "DSI/DSIConnProperties.h"
#include "DSI/DSIException.h"
#include "DSI/IConnection.h"
#include "DSI/IDataEngine.h"
#include "DSI/IStatement.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/ODBCExceptions.h"
#include "ODBC/Statement/Statement.h"
#include "ODBC/Statement/StatementState.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/QuarnAssert.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;
namespace DSI = Quarn::DSI;

namespace QueryExecutorDetail
{
    /// The parameter count a data store connection property asks for, read as unsigned 32-bit.
    quarn_uint32 QeConnectionFlags(Statement& in_statement, quarn_int32 in_key)
    {
        const DSI::DSIPropertyValue value = in_statement.GetDSIStatement()->GetParentConnection()->GetProperty(in_key);
        if (!value)
        {
            return 0;
        }
        switch (value->GetAttributeType())
        {
            case ATTR_UINT32:
                return value->GetUInt32Value();
            case ATTR_INT32:
                return static_cast<quarn_uint32>(value->GetInt32Value());
            default:
                return 0;
        }
    }

    /// Registers the parameter-set mapper for one call; the registration ends however the call ends.
    class ParameterSetMapperScope
    {
    public:
        ParameterSetMapperScope(DiagManager& in_diagnostics, IParameterSetMapper& in_mapper, ILogger* in_log)
            : m_diagnostics(in_diagnostics), m_mapper(in_mapper), m_log(in_log)
        {
            m_diagnostics.RegisterParameterSetMapper(&m_mapper);
        }

        ~ParameterSetMapperScope()
        {
            try
            {
                m_diagnostics.UnregisterParameterSetMapper(&m_mapper);
            }
            catch (...)
            {
                QUARN_LOG_ERROR(m_log, "Quarn::ODBC", "QueryExecutor", "Execute", "%s",
                                "Exception thrown during EXCEPTION_LOG_SWALLOW_EXCEPTIONS.");
            }
        }

        ParameterSetMapperScope(const ParameterSetMapperScope&) = delete;
        ParameterSetMapperScope& operator=(const ParameterSetMapperScope&) = delete;

    private:
        DiagManager& m_diagnostics;
        IParameterSetMapper& m_mapper;
        ILogger* m_log;
    };
}

using namespace QueryExecutorDetail;

QueryExecutor::QueryExecutor(quarn_int32 in_mode, DSI::IDataEngine& in_dataEngine, const quarn_wstring& in_text,
                             Statement& in_statement)
    : m_statement(in_statement), m_autoPopulate(1 == in_mode)
{
    QUARN_LOG_FUNCTION_ENTRANCE(m_statement.GetLog(), "Quarn::ODBC", "QueryExecutor", "QueryExecutor");
    if (2 == in_mode)
    {
        in_dataEngine.SetDirectExecution();
    }
    m_dsiExecutor = in_dataEngine.Prepare(in_text, m_autoPopulate ? 1 : 0);
    if (m_dsiExecutor.IsNull())
    {
        QUARN_THROW(ODBCInternalException(u"InvalidExecResults"));
    }
    if (2 != in_mode)
    {
        m_statement.GetResultDescription().SetColumns(m_dsiExecutor->GetPrepareMetadata());
    }
}

QueryExecutor::~QueryExecutor()
{
    // Results and context refer to the data store executor.
    m_results.reset();
    m_context.reset();
}

quarn_uint16 QueryExecutor::GetNumParams()
{
    const quarn_uint16 demanded = m_dsiExecutor->GetNumParams();
    // The parameters the application described: consecutive IPD records from 1, at most its count.
    ImplParamDescriptor& ipd = *m_statement.GetIPD();
    quarn_uint16 bound = 0;
    {
        CriticalSectionLock lock(ipd.GetLock());
        const SQLSMALLINT count = ipd.GetHeader().GetCount();
        while ((bound < count) && (nullptr != ipd.FindRecord(static_cast<quarn_uint16>(bound + 1))))
        {
            ++bound;
        }
    }
    const quarn_uint32 flags = QeConnectionFlags(m_statement, DSI::DSI_CONN_ODBC_VALIDATE_PARAMETER_COUNT);
    if (((bound < demanded) && (0 != (flags & 1))) || ((bound > demanded) && (0 != (flags & 2))))
    {
        QUARN_LOG_WARNING(m_statement.GetLog(), "Quarn::ODBC", "QueryExecutor", "GetNumParams",
                          "Sending %u params despite query demanding %u due to DSI_CONN_ODBC_VALIDATE_PARAMETER_COUNT",
                          static_cast<unsigned>(bound), static_cast<unsigned>(demanded));
        return bound;
    }
    return demanded;
}

void QueryExecutor::ResetForExecute()
{
    m_results.reset();
    if (m_hasExecution && (DSI::DSI_EXECUTION_CLASSIC == m_dsiExecutor->GetExecutionMode()))
    {
        m_dsiExecutor->ClearCancel();
    }
    m_hasExecution = false;
    m_context.reset();
}

SQLRETURN QueryExecutor::Execute()
{
    m_hasExecution = true;
    ImplParamDescriptor& ipd = *m_statement.GetIPD();
    AppDescriptor& apd = *m_statement.GetAPD();
    // The caller holds both locks already; they are recursive.
    CriticalSectionLock apdLock(apd.GetLock());
    CriticalSectionLock ipdLock(ipd.GetLock());
    SQLULEN* const processed = ipd.GetHeader().GetRowsProcessedPtr();
    if (nullptr != processed)
    {
        *processed = 0;
    }
    const quarn_uint16 parameters = GetNumParams();
    if (0 != parameters)
    {
        // Every parameter the statement takes needs its application and its implementation record.
        apd.CheckSequence(parameters);
        ipd.CheckSequenceAndConsistency(parameters);
        CheckConversionsAndEncodings(apd, ipd, parameters);
        QUARN_THROW(ErrorException(DIAG_OPTL_FEAT_NOT_IMPLD, ODBC_ERROR, u"ParameterValuesNotSupported"));
    }
    m_context = std::make_unique<ExecutionContext>(apd.GetHeader().GetArraySize(), apd.GetHeader().GetArrayStatusPtr(),
                                                   0 != parameters, ipd.GetHeader().GetArrayStatusPtr());

    const bool streaming = (DSI::DSI_EXECUTION_STREAMING == m_dsiExecutor->GetExecutionMode());
    DiagManager& diagnostics = m_statement.GetDiagManager();
    try
    {
        // Records the data store raises for one of its sets name the application's row.
        ParameterSetMapperScope mapper(diagnostics, *m_context, m_statement.GetLog());
        if (!streaming)
        {
            m_dsiExecutor->FinalizePushedParamData();
        }
        m_dsiExecutor->Execute(&diagnostics, &m_context->m_inputs, &m_context->m_outputs, &m_context->m_statuses);
        if (streaming)
        {
            m_dsiExecutor->FinalizePushedParamData();
        }
    }
    catch (const DSI::BadDefaultParamException& e)
    {
        StoreProcessedCount(processed);
        QUARN_THROW(ErrorException(DIAG_INVALID_DFLT_PARAM, e.GetLocalizableDiagnostic(), e.GetRowNumber(),
                                   e.GetColumnNumber()));
    }
    catch (...)
    {
        QUARN_LOG_ERROR(m_statement.GetLog(), "Quarn::ODBC", streaming ? "StreamingQueryExecutor" : "ClassicQueryExecutor",
                        "Execute", "%s", DescribeCurrentException().GetAsAnsiString(ENC_UTF8).c_str());
        StoreProcessedCount(processed);
        throw;
    }
    StoreProcessedCount(processed);

    auto results = std::make_unique<ExecutionResults>(m_statement, *m_context);
    const SQLRETURN returnCode = results->Initialize(*m_dsiExecutor);
    if (SQL_ERROR != returnCode)
    {
        m_results = std::move(results);
    }
    return returnCode;
}

void QueryExecutor::CheckConversionsAndEncodings(AppDescriptor& io_apd, ImplParamDescriptor& in_ipd,
                                                  quarn_uint16 in_parameters)
{
    DSI::IConnection& connection = *m_statement.GetDSIStatement()->GetParentConnection();
    const TypeConversionInfo* info = connection.GetTypeConversionInfo();
    const TypeConversionInfo& conversions = (nullptr != info) ? *info : TypeConversionInfo::GetDefaultInstance();
    for (quarn_uint16 p = 1; p <= in_parameters; ++p)
    {
        AppDescriptorRecord* application = io_apd.FindRecord(p);
        if (nullptr == application)
        {
            QUARN_THROW(ErrorException(DIAG_WRONG_COUNT_FIELD, ODBC_ERROR, u"DescRecNotSeq"));
        }
        ImplParamDescriptorRecord* implementation = in_ipd.FindRecord(p);
        if (nullptr == implementation)
        {
            QUARN_THROW(ODBCInternalException(u"DescRecNotFound"));
        }
        const SQLSMALLINT cType = application->GetConciseType();
        const SQLSMALLINT sqlType = implementation->GetMetadata().GetSqlType();
        if (SQL_C_DEFAULT == cType)
        {
            // A default-typed character value is in the encoding its default C type implies.
            const TDWType sqlId = conversions.GetTDWTypeForSqlType(sqlType);
            TDWType defaultC = TDW_SQL_NOTYPE;
            if (TDW_SQL_NOTYPE != sqlId)
            {
                try
                {
                    defaultC = TypeConversionInfo::GetCDefaultType(sqlId);
                }
                catch (const InvalidArgumentException&)
                {
                }
            }
            if (TDW_C_WCHAR == defaultC)
            {
                application->GetMetadata().SetEncoding(quarn_wstring::GetDriverManagerEncoding());
            }
            else if (TDW_C_CHAR == defaultC)
            {
                const DSI::DSIPropertyValue encoding = connection.GetProperty(DSI::DSI_CONN_APP_CHAR_ENCODING);
                application->GetMetadata().SetEncoding(static_cast<EncodingType>(encoding->GetInt16Value()));
            }
        }
        const SQLSMALLINT direction = implementation->GetParameterType();
        const bool convertible = (SQL_PARAM_OUTPUT == direction) ? CanConvertSqlToC(connection, sqlType, cType)
                                                                 : StatementState::CanConvertCToSql(connection, cType, sqlType);
        if (!convertible)
        {
            QUARN_THROW(ErrorException(DIAG_RESTRICTED_DATA_TYPE_ATTR_VIOLATION, ODBC_ERROR, u"DataConvNotSupported",
                                       0, static_cast<quarn_int32>(p)));
        }
    }
}

bool QueryExecutor::CanConvertSqlToC(DSI::IConnection& in_connection, SQLSMALLINT in_sqlType, SQLSMALLINT in_cType)
{
    if (SQL_C_DEFAULT == in_cType)
    {
        return true;
    }
    if ((in_sqlType < -28) || (in_sqlType > 113))
    {
        // Outside the type table: the data store's own type, whose conversions it answers for.
        return true;
    }
    const TypeConversionInfo* info = in_connection.GetTypeConversionInfo();
    const TypeConversionInfo& conversions = (nullptr != info) ? *info : TypeConversionInfo::GetDefaultInstance();
    const TDWType sqlId = conversions.GetTDWTypeForSqlType(in_sqlType);
    const TDWType cId = conversions.GetTDWTypeForCType(in_cType);
    if ((TDW_SQL_NOTYPE == cId) || (TDW_SQL_NOTYPE == sqlId) || (cId >= TDW_SQL_NOTYPE))
    {
        return false;
    }
    SqlConverterFactory* factory = in_connection.GetSqlConverterFactory();
    return (nullptr != factory) && (nullptr != factory->GetSqlToCCreator(sqlId, cId));
}

void QueryExecutor::StoreProcessedCount(SQLULEN* out_processed) const
{
    if ((nullptr != out_processed) && m_context)
    {
        *out_processed = m_context->m_statuses.GetNumProcessedSets();
    }
}

DSI::IResult* QueryExecutor::GetCurrentResult()
{
    return m_results ? m_results->GetCurrentResult() : nullptr;
}

bool QueryExecutor::MoveToNextResult()
{
    return m_results && m_results->MoveToNextResult();
}

void QueryExecutor::Cancel(bool in_executing)
{
    if (!m_hasExecution)
    {
        return;
    }
    const bool classic = (DSI::DSI_EXECUTION_CLASSIC == m_dsiExecutor->GetExecutionMode());
    if (classic || !in_executing)
    {
        try
        {
            m_dsiExecutor->CancelExecute();
        }
        catch (...)
        {
            // A cancel runs beside the execution; a data store that fails it
            // must not take the application down.
            QUARN_LOG_FATAL(m_statement.GetLog(), "Quarn::ODBC", "QueryExecutor", "Cancel", "%s",
                            "Illegal exception thrown by IQueryExecute::CancelExecute.");
        }
    }
    if (!in_executing)
    {
        // The execution is over: the next one starts from scratch.
        m_hasExecution = false;
    }
}
