// The statement's executor: the text prepared in its mode, each execution
// over the parameter sets with the data-at-execution parameters found and
// asked for, the outcome completed over all sets, and the conversion checks
// between the data store's types and the application's.
#include "ODBC/QueryManager/QueryExecutor.h"

#include <algorithm>

#include "DSI/Core/DSIConnProperties.h"
#include "DSI/Core/DSIException.h"
#include "DSI/Core/IConnection.h"
#include "DSI/Core/IDataEngine.h"
#include "DSI/Core/IStatement.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/ODBCExceptions.h"
#include "ODBC/QueryManager/ParamValueConverter.h"
#include "ODBC/QueryManager/ParameterSources.h"
#include "ODBC/QueryManager/PreConvertedPushedParameterData.h"
#include "ODBC/QueryManager/PushedParamConverter.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlData.h"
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

    bool IsCharOrBinarySqlType(SQLSMALLINT in_type)
    {
        switch (in_type)
        {
            case SQL_CHAR:
            case SQL_VARCHAR:
            case SQL_LONGVARCHAR:
            case SQL_WCHAR:
            case SQL_WVARCHAR:
            case SQL_WLONGVARCHAR:
            case SQL_BINARY:
            case SQL_VARBINARY:
            case SQL_LONGVARBINARY:
                return true;
            default:
                return false;
        }
    }

    /// Text or binary on both sides: the value can go to the data store as a stream.
    bool IsStreamable(SQLSMALLINT in_cType, SQLSMALLINT in_sqlType)
    {
        const bool cSide = (SQL_C_DEFAULT == in_cType) ? IsCharOrBinarySqlType(in_sqlType)
                                                       : ((SQL_C_CHAR == in_cType) || (SQL_C_WCHAR == in_cType) ||
                                                          (SQL_C_BINARY == in_cType));
        return cSide && IsCharOrBinarySqlType(in_sqlType);
    }

    /// Pieces of a value the data store takes as a stream go straight to its executor.
    class DataStorePushTarget : public IPushTarget
    {
    public:
        explicit DataStorePushTarget(DSI::IQueryExecutor& in_executor) : m_executor(in_executor) {}

        void Push(quarn_uint32, quarn_uint16 in_parameter, SqlData* in_value) override
        {
            // No bytes is how the data store hears of a NULL (or a default):
            // an empty value always comes with an address.
            if ((nullptr == in_value) || in_value->IsNull())
            {
                m_executor.PushParamData(in_parameter, nullptr, 0);
                return;
            }
            static const quarn_uint8 s_empty = 0;
            const void* bytes = in_value->GetBuffer();
            m_executor.PushParamData(in_parameter, (nullptr == bytes) ? &s_empty : bytes, in_value->GetLength());
        }

    private:
        DSI::IQueryExecutor& m_executor;
    };

    /// Other values are converted and kept until the data store reads them:
    /// the first piece of a value adds it, later pieces extend it.
    class PreConvertedPushTarget : public IPushTarget
    {
    public:
        PreConvertedPushTarget(PreConvertedPushedParameterData& in_store, bool& io_started)
            : m_store(in_store), m_started(io_started)
        {
        }

        void Push(quarn_uint32, quarn_uint16 in_parameter, SqlData* in_value) override
        {
            if (m_started && (nullptr != in_value))
            {
                m_store.AppendDataToPreviouslyAddedConvertedValue(in_parameter, *in_value);
                return;
            }
            m_store.AddConvertedValue(in_parameter, in_value);
            m_started = true;
        }

    private:
        PreConvertedPushedParameterData& m_store;
        bool& m_started;
    };
}

using namespace QueryExecutorDetail;

QueryExecutor::QueryExecutor(QueryPrepareMode in_mode, DSI::IDataEngine& in_dataEngine, const quarn_wstring& in_text,
                             Statement& in_statement, const quarn_string* in_utf8Text)
    : m_statement(in_statement), m_autoPopulate(QUERY_PREPARE_DESCRIBING_PARAMETERS == in_mode)
{
    QUARN_LOG_FUNCTION_ENTRANCE(m_statement.GetLog(), "Quarn::ODBC", "QueryExecutor", "QueryExecutor");
    if (QUERY_PREPARE_DIRECT_EXECUTION == in_mode)
    {
        in_dataEngine.SetDirectExecution();
    }
    const quarn_int32 argument = m_autoPopulate ? DSI::DSI_PREPARE_DESCRIBING_PARAMETERS : DSI::DSI_PREPARE_PLAIN;
    m_dsiExecutor = (nullptr == in_utf8Text) ? in_dataEngine.Prepare(in_text, argument)
                                             : in_dataEngine.PrepareWithUtf8(in_text, *in_utf8Text, argument);
    if (m_dsiExecutor.IsNull())
    {
        QUARN_THROW(ODBCInternalException(u"InvalidExecResults"));
    }
    if (m_autoPopulate)
    {
        // The data engine's descriptions replace the application's, but for
        // the parameters the application binds already.
        m_statement.GetIPD()->PopulateParametersKeepingBound(*m_dsiExecutor, *m_statement.GetAPD());
    }
    if (QUERY_PREPARE_DIRECT_EXECUTION != in_mode)
    {
        m_statement.GetResultDescription().SetColumns(m_dsiExecutor->GetPrepareMetadata());
    }
}

QueryExecutor::~QueryExecutor()
{
    // Results and context refer to the data store executor.
    m_results.Reset();
    m_context.Reset();
    DiscardNeedData();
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
    m_results.Reset();
    if (m_hasExecution && (DSI::DSI_EXECUTION_CLASSIC == m_dsiExecutor->GetExecutionMode()))
    {
        m_dsiExecutor->ClearCancel();
    }
    m_hasExecution = false;
    m_context.Reset();
    DiscardNeedData();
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
        if (!m_autoPopulate)
        {
            // The descriptions are the application's: the data engine hears of those that changed.
            ipd.UpdateParameters(*m_dsiExecutor, parameters);
        }
        // Whoever described the parameters, and in whatever order of calls:
        // the prepared statement says which columns bound their values.
        ipd.TakeLengthBounds(*m_dsiExecutor, parameters);
        CheckConversionsAndEncodings(apd, ipd, parameters);
    }
    m_context = MakeAutoPtr<ExecutionContext>(apd.GetHeader().GetArraySize(), apd.GetHeader().GetArrayStatusPtr(),
                                                   0 != parameters, ipd.GetHeader().GetArrayStatusPtr());
    if (0 != parameters)
    {
        DSI::IConnection& connection = *m_statement.GetDSIStatement()->GetParentConnection();
        FindDataAtExecution(apd, ipd, parameters,
                            DSI::DSI_EXECUTION_STREAMING == m_dsiExecutor->GetExecutionMode());
        if (!m_needData.empty())
        {
            m_parameterCount = parameters;
            m_pushConverter = MakeAutoPtr<PushedParamConverter>(
                &m_statement.GetDiagManager(), connection.GetSqlConverterFactory(),
                connection.GetSqlCTypeMetadataFactory(), connection.GetTypeConversionInfo());
            m_pushSources.resize(parameters);
            m_preConverted = MakeAutoPtr<PreConvertedPushedParameterData>(parameters);
            for (const NeedData& entry : m_needData)
            {
                if (entry.m_preConverted && !m_preConverted->HasContext(entry.m_parameter))
                {
                    const SQLSMALLINT sqlType = ipd.FindRecord(entry.m_parameter)->GetMetadata().GetSqlType();
                    m_preConverted->AddContext(entry.m_parameter, IsCharOrBinarySqlType(sqlType));
                }
            }
            return SQL_NEED_DATA;
        }
        m_context->MakeParameterIterators(connection, m_statement.GetDiagManager(), apd, ipd, parameters);
    }
    return RunExecution();
}

bool QueryExecutor::GetNextNeedDataPtr(SQLPOINTER& out_token)
{
    QUARN_ASSERT(m_hasExecution && m_pushConverter);
    AppDescriptor& apd = *m_statement.GetAPD();
    ImplParamDescriptor& ipd = *m_statement.GetIPD();
    CriticalSectionLock apdLock(apd.GetLock());
    CriticalSectionLock ipdLock(ipd.GetLock());
    FinishCurrentValue();
    if (m_nextNeedData >= m_needData.size())
    {
        return false;
    }
    const NeedData& entry = m_needData[m_nextNeedData++];
    AppDescriptorRecord* application = apd.FindRecord(entry.m_parameter);
    ImplParamDescriptorRecord* implementation = ipd.FindRecord(entry.m_parameter);
    if ((nullptr == application) || (nullptr == implementation))
    {
        QUARN_THROW(ODBCInternalException(u"DescRecNotFound"));
    }
    application->SetOffset(apd.GetBindType(), apd.GetCapturedBindOffset(), entry.m_row);
    AutoPtr<PushParamSource>& source = m_pushSources[entry.m_parameter - 1];
    if (!source)
    {
        source = MakeAutoPtr<PushParamSource>(
            *implementation, entry.m_parameter, *m_statement.GetDSIStatement()->GetParentConnection()->GetSqlDataFactory());
    }
    m_currentPreConverted = entry.m_preConverted;
    m_valueStarted = false;
    m_pushConverter->OnNewPushedParam(entry.m_set, entry.m_parameter, &application->GetMetadata(),
                                      source->SelectValue(application->GetMetadata()), false);
    if (SQLULEN* processed = ipd.GetHeader().GetRowsProcessedPtr())
    {
        *processed = entry.m_preConverted ? entry.m_row : entry.m_set;
    }
    out_token = application->GetDataPointer();
    return true;
}

void QueryExecutor::PutData(SQLPOINTER in_data, SQLLEN in_length)
{
    QUARN_ASSERT(m_hasExecution && m_pushConverter && m_pushConverter->HasCurrentParameter());
    CriticalSectionLock apdLock(m_statement.GetAPD()->GetLock());
    CriticalSectionLock ipdLock(m_statement.GetIPD()->GetLock());
    if (m_currentPreConverted)
    {
        PreConvertedPushTarget target(*m_preConverted, m_valueStarted);
        m_pushConverter->PutData(in_data, in_length, target);
    }
    else
    {
        DataStorePushTarget target(*m_dsiExecutor);
        m_pushConverter->PutData(in_data, in_length, target);
    }
}

void QueryExecutor::FinishCurrentValue()
{
    if (!m_pushConverter->HasCurrentParameter())
    {
        return;
    }
    if (m_currentPreConverted)
    {
        PreConvertedPushTarget target(*m_preConverted, m_valueStarted);
        m_pushConverter->FinishCurrentParameter(target);
    }
    else
    {
        DataStorePushTarget target(*m_dsiExecutor);
        m_pushConverter->FinishCurrentParameter(target);
    }
}

SQLRETURN QueryExecutor::CompleteExecution()
{
    QUARN_ASSERT(m_hasExecution && m_pushConverter && m_context);
    AppDescriptor& apd = *m_statement.GetAPD();
    ImplParamDescriptor& ipd = *m_statement.GetIPD();
    CriticalSectionLock apdLock(apd.GetLock());
    CriticalSectionLock ipdLock(ipd.GetLock());
    FinishCurrentValue();
    QUARN_ASSERT(m_nextNeedData == m_needData.size());
    m_context->MakeParameterIterators(*m_statement.GetDSIStatement()->GetParentConnection(),
                                      m_statement.GetDiagManager(), apd, ipd, m_parameterCount, m_preConverted.Get());
    return RunExecution();
}

void QueryExecutor::DiscardNeedData()
{
    m_needData.clear();
    m_nextNeedData = 0;
    m_currentPreConverted = false;
    m_valueStarted = false;
    m_parameterCount = 0;
    m_pushConverter.Reset();
    m_preConverted.Reset();
    m_pushSources.clear();
}

SQLRETURN QueryExecutor::RunExecution()
{
    SQLULEN* const processed = m_statement.GetIPD()->GetHeader().GetRowsProcessedPtr();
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
        m_dsiExecutor->Execute(&diagnostics, m_context->GetInputs(), m_context->GetOutputs(), &m_context->m_statuses);
        if (streaming)
        {
            m_dsiExecutor->FinalizePushedParamData();
        }
    }
    catch (const DSI::BadDefaultParamException& e)
    {
        StoreProcessedCount(processed);
        m_context->KeepChangedMarks();
        QUARN_THROW(ErrorException(DIAG_INVALID_DFLT_PARAM, e.GetLocalizableDiagnostic(), e.GetRowNumber(),
                                   e.GetColumnNumber()));
    }
    catch (...)
    {
        QUARN_LOG_ERROR(m_statement.GetLog(), "Quarn::ODBC", streaming ? "StreamingQueryExecutor" : "ClassicQueryExecutor",
                        "Execute", "%s", DescribeCurrentException().GetAsAnsiString(ENC_UTF8).c_str());
        StoreProcessedCount(processed);
        // The sets that failed before the execution ended say where they
        // stood; the call's own record follows.
        m_context->NoteFailedSets(diagnostics);
        // A value refused before the data engine took this execution's
        // descriptions must not leave it reading the next value as the
        // type of an earlier binding.
        m_context->KeepChangedMarks();
        throw;
    }
    StoreProcessedCount(processed);

    auto results = MakeAutoPtr<ExecutionResults>(m_statement, *m_context);
    SQLRETURN returnCode = SQL_ERROR;
    try
    {
        returnCode = results->Initialize(*m_dsiExecutor);
    }
    catch (...)
    {
        m_context->DetachOutputs();
        m_context->KeepChangedMarks();
        throw;
    }
    // Later results attach the application's buffers again for their own move.
    m_context->DetachOutputs();
    StoreProcessedCount(processed);
    if (SQL_ERROR != returnCode)
    {
        m_results = std::move(results);
    }
    else
    {
        m_context->KeepChangedMarks();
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

void QueryExecutor::FindDataAtExecution(AppDescriptor& in_apd, ImplParamDescriptor& in_ipd,
                                        quarn_uint16 in_parameters, bool in_streaming)
{
    m_needData.clear();
    m_nextNeedData = 0;
    ParameterSets::Iterator rows(m_context->m_sets, false);
    quarn_uint32 set = 0;
    for (quarn_uint32 row = 0; rows.GetNextParameterSet(row);)
    {
        ++set;
        for (quarn_uint16 p = 1; p <= in_parameters; ++p)
        {
            ImplParamDescriptorRecord* implementation = in_ipd.FindRecord(p);
            AppDescriptorRecord* application = in_apd.FindRecord(p);
            if ((nullptr == implementation) || (nullptr == application) ||
                (SQL_PARAM_OUTPUT == implementation->GetParameterType()))
            {
                continue;
            }
            application->SetOffset(in_apd.GetBindType(), in_apd.GetCapturedBindOffset(), row + 1);
            SQLLEN lengthCopy = 0;
            SQLLEN indicatorCopy = 0;
            const SQLLEN* length = AppDescriptorRecord::CopyLength(application->GetOctetLengthAddress(), lengthCopy);
            const SQLLEN* indicator = AppDescriptorRecord::CopyLength(application->GetIndicatorAddress(), indicatorCopy);
            if ((nullptr != length) && ParamValueConverter::IsDataAtExecution(*length) &&
                ((nullptr == indicator) || (SQL_NULL_DATA != *indicator)))
            {
                // The data store takes pushed pieces by parameter only, so
                // over more than one set the values' boundaries would be
                // lost, and a data store that asks for its pieces while it
                // runs is not served that way: there every value is
                // converted and kept, and read with the other inputs.
                const bool preConverted =
                    in_streaming || (m_context->m_sets.GetNumParameterSets() > 1) ||
                    !IsStreamable(application->GetConciseType(), implementation->GetMetadata().GetSqlType());
                m_needData.push_back(NeedData{row + 1, set, p, preConverted});
            }
        }
    }
    // Converted values first, then the streamed ones; each by parameter, then row.
    std::stable_sort(m_needData.begin(), m_needData.end(), [](const NeedData& a, const NeedData& b) {
        if (a.m_preConverted != b.m_preConverted)
        {
            return a.m_preConverted;
        }
        return a.m_parameter < b.m_parameter;
    });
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
    if (!m_results)
    {
        return false;
    }
    const bool moved = m_results->MoveToNextResult();
    // Output deliveries during the move may have failed sets.
    StoreProcessedCount(m_statement.GetIPD()->GetHeader().GetRowsProcessedPtr());
    return moved;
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
            if (classic && !in_executing)
            {
                // Nothing runs: the cancel ends this execution alone and
                // must not refuse the next one with HY008.
                m_dsiExecutor->ClearCancel();
            }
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
        // The execution is over: the next one starts from scratch, and the
        // values supplied for it so far are dropped.
        m_hasExecution = false;
        DiscardNeedData();
    }
}
