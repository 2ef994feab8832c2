// The data source's side of the data engine: the standard properties and
// the defaults of what a data source may override.
#include "SQLEngine/Context/DSIExtDataSource.h"

#include "SQLEngine/Core/DSIExtCustomScalarFn.h"
#include "SQLEngine/Core/ICustomAggregateFn.h"

#include "DSI/Core/DSIException.h"
#include "DSI/Logging/DSILog.h"
#include "DSI/Core/IStatement.h"
#include "SQLEngine/Core/DSIExtDataEngineProperties.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/AutoPtr.h"
#include "Support/Logging/QuarnLog.h"

#include <string>

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    const char* const DSE_NS = "Quarn::SQLEngine";
    const char* const DSE_CLASS = "DSIExtDataSource";

    // Runs inside the constructor's initializer list, so a null statement is refused before the
    // DSIDataEngine base is built with it; a check in the constructor body would come too late for
    // that.
    DSI::IStatement* DseCheckedStatement(DSI::IStatement* in_statement)
    {
        if (nullptr == in_statement)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return in_statement;
    }

    // Marked noreturn so that the defaults below which return a value can end with this call and
    // need no return statement.
    [[noreturn]] void DseThrowFuncNotSupported()
    {
        QR_THROW(DSI::DSIException(Support::DIAG_GENERAL_ERROR, quarn_wstring(u"FuncNotSupported")));
    }
}

    // With in_useDefaultProperties false nothing is stored here, and GetProperty then throws for a
    // key until SetProperty has been called for it. A caller that passes false must therefore set
    // whatever properties will be read.
    DSIExtDataSource::DSIExtDataSource(DSI::IStatement* in_statement, bool in_useDefaultProperties) :
        DSIDataEngine(DseCheckedStatement(in_statement))
    {
        if (!in_useDefaultProperties)
        {
            return;
        }
        struct Default
        {
            quarn_int32 m_key;
            const char16_t* m_value;
        };
        // Holds the text-valued defaults only, so another one needs just a row here. The numeric
        // defaults are stored as UInt32 attributes, a different kind of value, and are therefore
        // set one by one after the loop.
        static const Default s_defaults[] = {
            {DSIEXT_DATAENGINE_MATERIALIZER_NULL_COMPARISONS, u"N"},
            {DSIEXT_DATAENGINE_TABLE_CACHING, u"N"},
            {DSIEXT_DATAENGINE_OPTIMIZE, u"Y"},
            {DSIEXT_DATAENGINE_QUERY_SCOPE, u"Y"},
            {DSIEXT_DATAENGINE_SKIP_PARSER_LIMITS, u"N"},
            {DSIEXT_DATAENGINE_LOG_PARSE_TREE, u"N"},
            {DSIEXT_DATAENGINE_LOG_EXECUTION_TREE, u"N"},
            {DSIEXT_DATAENGINE_TABLE_MATERIALIZER, u"N"},
            {DSIEXT_DATAENGINE_TRY_TABLE_PASSDOWN, u"Y"},
            {DSIEXT_DATAENGINE_DYNAMIC_PARAMETERS, u"Y"},
            {DSIEXT_DATAENGINE_CHECK_SCALAR_ARGUMENTS, u"N"},
            {DSIEXT_DATAENGINE_PUSH_PARAMS_DURING_EXECUTE, u"N"},
            {DSIEXT_DATAENGINE_UNBOUNDED_CHARACTER_DATA, u"N"},
        };
        for (const Default& value : s_defaults)
        {
            // Each pass makes a new attribute and hands it to the property map, which owns it from
            // then on.
            SetProperty(value.m_key, Support::AttributeData::MakeNewWStringAttributeData(quarn_wstring(value.m_value)));
        }
        SetProperty(DSIEXT_DATAENGINE_DEBUG_DUMPS, Support::AttributeData::MakeNewUInt32AttributeData(0));
        SetProperty(DSIEXT_DATAENGINE_TEXT_PARAMETER_LENGTH, Support::AttributeData::MakeNewUInt32AttributeData(0));
        SetProperty(DSIEXT_DATAENGINE_DECIMAL_PARAMETER_SCALE, Support::AttributeData::MakeNewUInt32AttributeData(10));
    }

    DSIExtDataSource::~DSIExtDataSource() = default;

    // Builds the context on the first call, from the statement and this source, and keeps it in
    // m_context. Later calls return the same shared object, so state put into the context by one
    // caller is seen by the others.
    Support::SharedPtr<DSIExtDataEngineContext> DSIExtDataSource::GetContext()
    {
        if (m_context.IsNull())
        {
            m_context = Support::SharedPtr<DSIExtDataEngineContext>(new DSIExtDataEngineContext(GetStatement(), this));
        }
        return m_context;
    }

    // Throws instead of returning an empty pointer, so a data source that takes native queries has
    // to override this; the same holds for the value expression below.
    Support::SharedPtr<DSIExtNativeResultSet> DSIExtDataSource::CreateNativeResultSet(const quarn_wstring&,
                                                                                      const std::vector<quarn_wstring>&)
    {
        DseThrowFuncNotSupported();
    }

    Support::SharedPtr<DSIExtNativeValueExpr> DSIExtDataSource::CreateNativeValueExpression(
        const quarn_wstring&, const std::vector<quarn_wstring>&)
    {
        DseThrowFuncNotSupported();
    }

    // Creating and dropping tables is refused by default. A data source that can write overrides
    // these methods; until then a caller gets an exception, not an empty writer.
    Support::AutoPtr<DSIExtTableWriter> DSIExtDataSource::BeginCreateTable(TableSpecification*)
    {
        DseThrowFuncNotSupported();
    }

    void DSIExtDataSource::CreateTable(TableSpecification*)
    {
        DseThrowFuncNotSupported();
    }

    // Answers by opening the table: a non-null result set means that it exists. The check thus
    // costs a full OpenTable, the result set is let go on return, and an exception thrown by
    // OpenTable reaches the caller instead of becoming false.
    bool DSIExtDataSource::DoesTableExist(const quarn_wstring& in_catalog, const quarn_wstring& in_schema,
                                             const quarn_wstring& in_table)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(GetStatement()->GetLog(), DSE_NS, DSE_CLASS, "DoesTableExist");
        Support::SharedPtr<DSIExtResultSet> table = OpenTable(in_catalog, in_schema, in_table, 0);
        return !table.IsNull();
    }

    void DSIExtDataSource::DropTable(const quarn_wstring&, const quarn_wstring&, const quarn_wstring&, quarn_int32)
    {
        DseThrowFuncNotSupported();
    }

    // Returns a pointer that the map still owns. It must not be deleted, and it stops being valid
    // once SetProperty replaces the value under the same key.
    const Support::AttributeData* DSIExtDataSource::GetProperty(quarn_int32 in_key)
    {
        auto found = m_properties.find(in_key);
        if (m_properties.end() == found)
        {
            // An unknown key is an error, not a null result. The key goes into the message as
            // decimal text, so key 7 is reported as "7".
            QR_THROW(QRSqlErrorException(QR_ERR_INVALID_DATAENGINE_PROP,
                                         Support::LocalizableStringVecBuilder()
                                             .AddParameter(quarn_wstring(std::to_string(in_key)))
                                             .GetParameters()));
        }
        return found->second.Get();
    }

    // Takes ownership of in_value. A key that is not there yet is added, and for a known key the
    // earlier value is released, so setting a property twice keeps the last value.
    void DSIExtDataSource::SetProperty(quarn_int32 in_key, Support::AttributeData* in_value)
    {
        m_properties[in_key].Reset(in_value);
    }

    // An empty pointer, unlike the exception of the table methods, tells the caller that this
    // source has no such function. The other Open defaults below answer in the same way.
    std::shared_ptr<DSIExtAggregateFunction> DSIExtDataSource::OpenCustomAggregateFunction(const quarn_wstring&,
                                                                                              quarn_int32,
                                                                                              quarn_uint16)
    {
        return {};
    }

    std::shared_ptr<DSIExtProcedure> DSIExtDataSource::OpenProcedure(const quarn_wstring&, const quarn_wstring&,
                                                                        const quarn_wstring&)
    {
        return {};
    }

    std::shared_ptr<DSIExtScalarFunction> DSIExtDataSource::OpenCustomScalarFunction(const quarn_wstring&,
                                                                                        quarn_uint16)
    {
        return {};
    }

    // Makes a new services object on each call and gives it to the caller.
    // DSIExtEngineServices::Initialize, which runs the creators, is not called here.
    Support::AutoPtr<DSIExtEngineServices> DSIExtDataSource::CreateEngineServices()
    {
        return Support::AutoPtr<DSIExtEngineServices>(new DSIExtEngineServices(GetStatement()->GetParentConnection()));
    }

    Support::SharedPtr<DSIExtCustomScalarFn> DSIExtDataSource::OpenScalarFunction(const quarn_wstring&, quarn_uint16)
    {
        return {};
    }

    Support::SharedPtr<ICustomAggregateFn> DSIExtDataSource::OpenAggregateFunction(const quarn_wstring&, quarn_int32,
                                                                                      quarn_uint16)
    {
        return {};
    }
}
}
