// The connection interface's own defaults, the connection base and the
// property utilities.
#include "DSI/Core/DSIConnection.h"

#include "Core/DSIConnPropertyTable.h"
#include "DSI/Core/DSIException.h"
#include "Messages/DSIErrorRaising.h"
#include "DSI/Client/DSIDefaultMetadataFilterFactory.h"
#include "DSI/Client/DSISqlToCBulkConverterFactory.h"
#include "DSI/Core/IDriver.h"
#include "DSI/Core/IEnvironment.h"
#include "DSI/Client/ISqlToCBulkConverterFactory.h"
#include "Support/AutoPtr.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/ICU/ICUUtils.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/PlatformAbstraction/QuarnSettingReader.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SupportSingletonFactory.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

namespace Quarn
{
namespace DSI
{
    using Support::AttributeData;

    namespace DSIConnectionDetail
    {
        const char* const s_connNamespace = "Quarn::DSI";
        const char* const s_connClassName = "DSIConnection";

        // Shared by IConnection::IsCredentialSetting and DSIConnection::IsSensitiveAttribute, so a
        // name added here changes the answer of both.
        bool IsUserOrPassword(const quarn_wstring& in_name)
        {
            return in_name.IsEqual(quarn_wstring(u"UID"), false) || in_name.IsEqual(quarn_wstring(u"PWD"), false);
        }

        // Compares against fixed ASCII ranges instead of calling isalnum, so the answer does not
        // depend on the C locale. A byte outside ASCII falls in none of the ranges, whether char
        // is signed or not.
        bool IsAsciiLetterOrDigit(char in_char)
        {
            return ((in_char >= 'a') && (in_char <= 'z')) || ((in_char >= 'A') && (in_char <= 'Z')) ||
                   ((in_char >= '0') && (in_char <= '9'));
        }

        // Turns a table row into a new attribute object that the caller owns; SetDefaultProperties
        // hands it straight to SetProperty. K_COPY and K_SPECIAL rows have no case here and end in
        // the invalid-enum branch, so the caller must filter them out first.
        AttributeData* MakeDefault(const DSIConnPropertyDefault& in_row)
        {
            switch (in_row.m_kind)
            {
            case K_WSTRING:
                return AttributeData::MakeNewWStringAttributeData(quarn_wstring(in_row.m_text));
            case K_UINT32:
                return AttributeData::MakeNewUInt32AttributeData(in_row.m_number);
            case K_UINT16:
                // The table holds numbers as unsigned 32-bit values, so the row's kind decides the
                // stored width and sign. A K_UINT16 row keeps the low 16 bits of its number.
                return AttributeData::MakeNewUInt16AttributeData(static_cast<quarn_uint16>(in_row.m_number));
            case K_INT16:
                // The cast is how a negative default can be written in an unsigned column: 65535
                // in a K_INT16 row becomes -1. A K_INT32 row works the same way with 4294967295.
                return AttributeData::MakeNewInt16AttributeData(static_cast<quarn_int16>(in_row.m_number));
            case K_INT32:
                return AttributeData::MakeNewInt32AttributeData(static_cast<quarn_int32>(in_row.m_number));
            case K_UINT_NATIVE:
                return AttributeData::MakeNewUIntNativeAttributeData(in_row.m_number);
            default:
                QUARN_INVALID_ENUM(in_row.m_kind);
            }
        }

        // These are the ten keys that the four DSIPropertyUtilities calls at the start of
        // SetDefaultProperties write. The table loop runs after those calls, so a key missing from
        // this list would have its value overwritten by its table row. Keep the list in step with
        // the setters.
        bool IsSetByTheUtilities(quarn_int32 in_key)
        {
            switch (in_key)
            {
            case DSI_CONN_CATALOG_NAME:
            case DSI_CONN_CATALOG_TERM:
            case DSI_CONN_CATALOG_USAGE:
            case DSI_CONN_ACCESS_MODE:
            case DSI_CONN_DATA_SOURCE_READ_ONLY:
            case DSI_CONN_MAX_SCHEMA_NAME_LEN:
            case DSI_CONN_PROCEDURE_TERM:
            case DSI_CONN_PROCEDURES:
            case DSI_CONN_SCHEMA_TERM:
            case DSI_CONN_SCHEMA_USAGE:
                return true;
            default:
                return false;
            }
        }

        // Returns a reference into the attribute that in_value holds. The comparisons below use it
        // within one expression, while the temporary shared value is still alive; storing the
        // reference for later would risk outliving the attribute if another thread replaces the
        // property.
        const quarn_wstring& WString(const DSIPropertyValue& in_value)
        {
            return in_value->GetWStringValue();
        }
    }

    using namespace DSIConnectionDetail;

    // ---- IConnection defaults ----

    const DSISettingRoleMap& IConnection::GetSettingRoleNames()
    {
        // Role 0 is the one DSIConnection::GetLocale looks up to learn which setting carries the
        // locale. A map without that role makes GetLocale keep the locale read by the constructor.
        // The static is built once, on the first call, and shared by all connections that use this
        // default.
        static const DSISettingRoleMap s_roles{ { 0, quarn_wstring(u"LOCALE") } };
        return s_roles;
    }

    // Passes the request on in its older map form. The map overload below throws by default, so a
    // connection has to implement one of the two, or every connect ends in that exception.
    void IConnection::Connect(const ConnectionSettingsRequest& in_connSettingsRequest)
    {
        Connect(in_connSettingsRequest.GetRequestMap());
    }

    void IConnection::Connect(const DSIConnSettingRequestMap&)
    {
        QUARN_THROW(DSIException(
            quarn_wstring(u"Connect(const ConnectionSettingsRequest& in_connSettingsRequest) must be implemented")));
    }

    AttributeData* IConnection::GetReplacementValue(quarn_int32, const AttributeData*)
    {
        return nullptr;
    }

    bool IConnection::IsCredentialSetting(const quarn_wstring& in_settingName)
    {
        return IsUserOrPassword(in_settingName);
    }

    void IConnection::SetPromptContext(bool, void*) {}

    bool IConnection::CanPrompt(const ConnectionSettingsRequest&)
    {
        return false;
    }

    // Limits the access mode and autocommit to 0 and 1, so 2 is refused for either. Other keys are
    // accepted without in_value being looked at, so for those two keys alone it must be non-null
    // and readable as a native unsigned integer.
    bool IConnection::IsValueSupported(quarn_int32 in_key, const AttributeData* in_value)
    {
        if ((DSI_CONN_ACCESS_MODE == in_key) || (DSI_CONN_AUTOCOMMIT == in_key))
        {
            const quarn_unsigned_native value = in_value->GetUIntNativeValue();
            return (0 == value) || (1 == value);
        }
        return true;
    }

    bool IConnection::PromptDialog(DSIConnSettingResponseMap& io_connResponseMap,
                                   ConnectionSettingsRequest& io_connectionSettings, void* in_parentWindow,
                                   quarn_int32 in_promptType)
    {
        // The dialog works on a copy of the request map, so a dialog that returns false or throws
        // leaves the caller's request unchanged. The response map is passed by reference and keeps
        // whatever the dialog wrote to it, whatever the result.
        DSIConnSettingRequestMap copy = io_connectionSettings.GetRequestMap();
        const bool result = PromptDialog(io_connResponseMap, copy, in_parentWindow, in_promptType);
        if (result)
        {
            // After a dialog that returned true, the entries go back one by one through
            // InsertSetting, both those the user changed and those that were there before.
            for (const auto& entry : copy)
            {
                io_connectionSettings.InsertSetting(entry.first, entry.second);
            }
        }
        return result;
    }

    bool IConnection::PromptDialog(DSIConnSettingResponseMap&, DSIConnSettingRequestMap&, void*, quarn_int32)
    {
        QUARN_THROW(DSIException(quarn_wstring(u"Quarn::DSI::IConnection::PromptDialog not implemented")));
    }

    // Follows the same scheme as Connect: the request form unpacks its map and calls the map form,
    // which throws unless the connection implements it. Overriding either of the two is enough.
    void IConnection::UpdateConnectionSettings(const ConnectionSettingsRequest& in_connSettingsRequest,
                                               DSIConnSettingResponseMap& out_connectionSettings)
    {
        UpdateConnectionSettings(in_connSettingsRequest.GetRequestMap(), out_connectionSettings);
    }

    void IConnection::UpdateConnectionSettings(const DSIConnSettingRequestMap&, DSIConnSettingResponseMap&)
    {
        QUARN_THROW(DSIException(quarn_wstring(
            u"UpdateConnectionSettings(const ConnectionSettingsRequest& in_connectionSettingsHelper, "
            u"DSIConnSettingResponseMap& out_connectionSettings) must be implemented")));
    }

    // Only the exact value 1 counts as on; 0, 2 or any other number reads as off. The property
    // must exist and hold an unsigned 32-bit value, and with DSIConnection::GetProperty a missing
    // key raises an error instead of reading as off.
    bool IConnection::IsSwitchOn(quarn_int32 in_key)
    {
        return 1 == GetProperty(in_key)->GetUInt32Value();
    }

    // These five answers are read from the properties on each call and not cached, so a changed
    // property takes effect at the next call.
    bool IConnection::KeepNumStringLeadingZero() { return IsSwitchOn(DSI_CONN_KEEP_NUMSTRING_LEADING_ZERO); }
    bool IConnection::TruncateNumStringZero() { return IsSwitchOn(DSI_CONN_TRUNCATE_NUMSTRING_ZERO); }
    bool IConnection::PadLeadingIntervalField() { return IsSwitchOn(DSI_CONN_PAD_LEADING_INTERVAL_FIELD); }
    bool IConnection::KeepTimestampStringFractionZero()
    {
        return IsSwitchOn(DSI_CONN_KEEP_TIMESTAMPSTRING_FRACTION_ZERO);
    }
    bool IConnection::KeepTimeStringFractionZero() { return IsSwitchOn(DSI_CONN_KEEP_TIMESTRING_FRACTION_ZERO); }

    // ---- DSIConnection ----

    DSIConnection::DSIConnection(IEnvironment* in_environment, bool in_setDefaults) :
        m_environment(in_environment),
        m_connectionAttributes(nullptr),
        m_locale(Support::QuarnSettingReader::GetDriverLocale()),
        m_isLocaleResolved(false),
        m_connectFlag(false),
        m_connectValue(0),
        m_warningListener(nullptr),
        m_isBeingReset(false),
        m_isCEncodingApplied(false)
    {
        // The environment is borrowed, not owned: the destructor does not release it. It has to be
        // there before the defaults are applied, since they read the driver through it.
        QUARN_ASSERT(m_environment);
        if (in_setDefaults)
        {
            // A virtual call made during construction reaches the version in this class, because
            // the derived part does not exist yet. A derived connection that wants other defaults
            // has to set them in its own constructor body, after this one has finished.
            SetDefaultProperties();
        }

        // The Support factory is needed only while this constructor runs and is freed at its end.
        // The objects it creates are moved into members and stay with the connection.
        Support::AutoPtr<Support::SupportSingletonFactory> supportFactory(
            m_environment->GetParentDriver()->CreateSupportFactory());
        // The Support factory learns of the connection before it is asked to create anything, so
        // the creation calls below can rely on it.
        supportFactory->SetConnection(this);
        m_sqlConverterFactory.Reset(supportFactory->CreateSqlConverterFactory());
        m_sqlConverterFactory->SetConversionSettings(this);
        m_sqlDataFactory.Reset(supportFactory->CreateSqlDataFactory());
        m_sqlDataTypeUtilities.Reset(supportFactory->CreateSqlDataTypeUtilities());
        m_sqlTypeMetadataFactory.Reset(supportFactory->CreateSqlTypeMetadataFactory());
        m_sqlTypeMetadataFactory->SetConversionSettings(this);
        m_sqlCDataTypeUtilities.Reset(supportFactory->CreateSqlCDataTypeUtilities());
        m_sqlCTypeMetadataFactory.Reset(supportFactory->CreateSqlCTypeMetadataFactory());
        // This is a starting value from the process-wide encoding. GetSqlCTypeMetadataFactory
        // replaces it on its first call with the connection's own encoding property, which may
        // have been changed by then.
        m_sqlCTypeMetadataFactory->SetCharEncoding(quarn_wstring::GetAppCharEncoding());
        // The factories use this connection's utilities unless the Support
        // factory gave them others.
        m_sqlTypeMetadataFactory->SetSqlDataTypeUtilities(m_sqlDataTypeUtilities.Get());
        if (!m_sqlCTypeMetadataFactory->HasSqlCDataTypeUtilities())
        {
            m_sqlCTypeMetadataFactory->SetSqlCDataTypeUtilities(m_sqlCDataTypeUtilities.Get());
        }
        // The conversion info takes raw pointers to three members made above, so it can be built
        // only after them. It is then handed back to the converter factory, which existed before
        // it and so could not receive it at creation.
        m_typeConversionInfo = Support::MakeAutoPtr<Support::TypeConversionInfo>(
            m_sqlDataTypeUtilities.Get(), m_sqlConverterFactory.Get(), m_sqlCDataTypeUtilities.Get());
        m_sqlConverterFactory->SetTypeConversionInfo(m_typeConversionInfo.Get());
        // The pool is built on the C metadata factory, so that factory has to be set up first and
        // must outlive the pool.
        m_sqlCDataPool = Support::MakeAutoPtr<Support::SqlCDataPool>(m_sqlCTypeMetadataFactory.Get());
    }

    // Releases the members in an explicit order instead of leaving it to their declaration order.
    // The conversion info and the data pool were built from raw pointers to the factories and
    // utilities below them, so they go first. Likewise each metadata factory goes before the
    // utilities it was given.
    DSIConnection::~DSIConnection()
    {
        m_properties.clear();
        m_metadataFilterFactory.Reset();
        m_typeConversionInfo.Reset();
        m_sqlCDataPool.Reset();
        m_sqlCTypeMetadataFactory.Reset();
        m_sqlCDataTypeUtilities.Reset();
        m_sqlTypeMetadataFactory.Reset();
        m_sqlDataTypeUtilities.Reset();
        m_sqlDataFactory.Reset();
        m_sqlConverterFactory.Reset();
        m_bulkConverterFactory.Reset();
    }

    Support::SharedPtr<IMessageSource> DSIConnection::GetMessageSource()
    {
        QUARN_ASSERT(m_environment);
        return m_environment->GetMessageSource();
    }

    IEnvironment* DSIConnection::GetParentEnvironment()
    {
        QUARN_ASSERT(m_environment);
        return m_environment;
    }

    // The connection has no log of its own here and writes to the driver's. The first call may
    // therefore create the driver log.
    Support::ILogger* DSIConnection::GetLog()
    {
        return GetParentEnvironment()->GetParentDriver()->GetDriverLog();
    }

    // The base refuses all three transaction calls with an error instead of ignoring them, so a
    // caller cannot take a missing implementation for a successful commit.
    void DSIConnection::BeginTransaction()
    {
        QUARN_RAISE_DSI_ERROR(u"FuncNotSupported");
    }

    void DSIConnection::Commit()
    {
        QUARN_RAISE_DSI_ERROR(u"FuncNotSupported");
    }

    void DSIConnection::Rollback()
    {
        QUARN_RAISE_DSI_ERROR(u"FuncNotSupported");
    }

    DSIPropertyValue DSIConnection::GetCustomProperty(quarn_int32 in_key)
    {
        QUARN_RAISE_DSI_ERROR(u"CustomPropNotFound",
                                 { Support::NumberConverter::ConvertInt32ToWString(in_key) });
    }

    Support::AttributeType DSIConnection::GetCustomPropertyType(quarn_int32 in_key)
    {
        // The type is taken from the value itself, so it raises the same error as
        // GetCustomProperty for an unknown key and needs no separate table of types.
        return GetCustomProperty(in_key)->GetAttributeType();
    }

    void DSIConnection::SetCustomProperty(quarn_int32 in_key, AttributeData* in_value)
    {
        // The method owns in_value even when it refuses the key. It is deleted before the error is
        // raised, because nothing after the raise would run and the caller no longer frees it.
        delete in_value;
        QUARN_RAISE_DSI_ERROR(u"CustomPropNotFound",
                                 { Support::NumberConverter::ConvertInt32ToWString(in_key) });
    }

    // Returns a shared handle, not a bare pointer, so a reader can go on using the value after
    // another thread has replaced the property. The inner block releases the lock before the error
    // for a missing key is raised.
    DSIPropertyValue DSIConnection::GetProperty(quarn_int32 in_key)
    {
        {
            std::lock_guard<std::mutex> lock(m_propertiesLock);
            const auto it = m_properties.find(in_key);
            if (m_properties.end() != it)
            {
                return it->second;
            }
        }
        QUARN_RAISE_DSI_ERROR(u"DSIConnPropNotFound", { DSIConnProperties::GetPropertyName(in_key) });
    }

    void DSIConnection::SetProperty(quarn_int32 in_key, AttributeData* in_value)
    {
        QUARN_ASSERT(in_value);
        // Ownership is taken before any check, so the value is freed even when the catalog is
        // refused below. The caller must not touch in_value after this call, whether it returns or
        // throws.
        std::shared_ptr<AttributeData> value(in_value);
        // A new current catalog has to pass IsValidCatalog. The check is skipped while Reset runs,
        // so restoring the default catalog cannot be refused. Other keys are stored without a
        // check of their value.
        if (!m_isBeingReset && (DSI_CONN_CURRENT_CATALOG == in_key) && !IsValidCatalog(value->GetWStringValue()))
        {
            const InvalidCatalogException refusal(quarn_wstring(u"InvalidCurrentCatalog"), { value->GetWStringValue() });
            QUARN_TRACE_THROW("InvalidCatalogException(\"InvalidCurrentCatalog\", catalog)");
            throw refusal;
        }
        // Declared outside the locked block so that the old value is destroyed after the lock is
        // released. Its destructor then never runs while other threads wait for the properties.
        std::shared_ptr<AttributeData> previous;
        {
            std::lock_guard<std::mutex> lock(m_propertiesLock);
            // The swap leaves an empty pointer in the slot, and for a new key operator[] first
            // creates that slot. The next line fills it under the same lock, so GetProperty cannot
            // see the empty state.
            previous.swap(m_properties[in_key]);
            m_properties[in_key] = std::move(value);
        }
        // The old value goes when its last reader lets go of it.
    }

    // Gives the caller an independent snapshot: each value is cloned, so later changes on either
    // side do not reach the other. The lock covers the whole loop, so the copy cannot mix values
    // from before and after another thread's change.
    void DSIConnection::CopyProperties(DSIConnPropertyMap& io_properties)
    {
        io_properties.clear();
        std::lock_guard<std::mutex> lock(m_propertiesLock);
        for (const auto& entry : m_properties)
        {
            io_properties[entry.first].Reset(entry.second->Clone());
        }
    }

    // The connection settings share the lock of the properties. An absent DSN gives an empty
    // string and not an error, so a caller cannot tell it from a DSN that was given as empty text.
    quarn_wstring DSIConnection::GetDataSourceName()
    {
        std::lock_guard<std::mutex> lock(m_propertiesLock);
        const auto it = m_connectionSettings.find(quarn_wstring(u"DSN"));
        if (m_connectionSettings.end() == it)
        {
            return quarn_wstring::GetEmptyString();
        }
        return it->second.GetWStringValue();
    }

    // Replaces the whole map, so settings from an earlier call do not linger. GetLocale reads the
    // map once and then remembers the result, so the settings should be stored before the first
    // GetLocale call, or be followed by Reset.
    void DSIConnection::SetConnectionSettings(const DSIConnSettingRequestMap& in_settings)
    {
        std::lock_guard<std::mutex> lock(m_propertiesLock);
        m_connectionSettings = in_settings;
    }

    // Accepts groups of ASCII letters and digits joined by single hyphens. "en-US" passes;
    // "en--US", "-en", "en_US" and "../en" do not, since the last two contain characters that are
    // neither alphanumeric nor a hyphen.
    bool DSIConnection::IsLocaleShaped(const quarn_string& in_locale)
    {
        if (in_locale.empty() || ('-' == in_locale.front()) || ('-' == in_locale.back()))
        {
            return false;
        }
        // Starts as a hyphen to stand for the position before the text. A hyphen is accepted only
        // when the character before it was not one, which is what rules out empty groups.
        char previous = '-';
        for (char c : in_locale)
        {
            if (('-' == c) ? ('-' == previous) : !IsAsciiLetterOrDigit(c))
            {
                return false;
            }
            previous = c;
        }
        return true;
    }

    quarn_string DSIConnection::GetLocale()
    {
        // Takes m_lock first and m_propertiesLock inside it, as GetSqlCTypeMetadataFactory also
        // does through GetProperty. Code that holds m_propertiesLock must not call either of them,
        // or two threads could block each other.
        Support::CriticalSectionLock lock(m_lock);
        if (!m_isLocaleResolved)
        {
            const DSISettingRoleMap& roles = GetSettingRoleNames();
            const auto role = roles.find(0);
            if (roles.end() != role)
            {
                quarn_string locale;
                bool isPresent = false;
                {
                    // The settings lock is held just long enough to copy the text out, so it is
                    // free again when the shape is tested and a warning is logged.
                    std::lock_guard<std::mutex> settingsLock(m_propertiesLock);
                    const auto it = m_connectionSettings.find(role->second);
                    if (m_connectionSettings.end() != it)
                    {
                        it->second.GetWStringValue().GetAsAnsiStringInAppEncoding(locale);
                        isPresent = true;
                    }
                }
                // The locale becomes part of a message-file path, so only
                // a locale name is taken.
                if (isPresent && IsLocaleShaped(locale))
                {
                    m_locale = locale;
                }
                else if (isPresent)
                {
                    QUARN_LOG_WARNING(GetLog(), s_connNamespace, s_connClassName, "GetLocale",
                                      "The locale setting \"%s\" is not a locale name; the locale stays \"%s\".",
                                      locale.c_str(), m_locale.c_str());
                }
            }
            // Set even when the setting was absent or refused, so the lookup is done once and a
            // bad locale is warned about once, not on each call. Reset clears the flag.
            m_isLocaleResolved = true;
        }
        return m_locale;
    }

    DSIMetadataFilterFactory* DSIConnection::GetMetadataFilterFactory()
    {
        Support::CriticalSectionLock lock(m_lock);
        if (!m_metadataFilterFactory)
        {
            m_metadataFilterFactory = CreateMetadataFilterFactory();
            // A maker that yields nothing is reported here as an error instead of passing null to
            // the caller. The member stays empty in that case, so the next call tries again.
            if (!m_metadataFilterFactory)
            {
                QUARN_RAISE_DSI_ERROR(u"GenErr1",
                                         { quarn_wstring(u"Quarn::DSI::DSIConnection::GetMetadataFilterFactory "
                                                         u"returned NULL") });
            }
        }
        return m_metadataFilterFactory.Get();
    }

    Support::AutoPtr<DSIMetadataFilterFactory> DSIConnection::CreateMetadataFilterFactory()
    {
        return Support::MakeAutoPtr<DSIDefaultMetadataFilterFactory>(this);
    }

    // Created on first use and kept, so later calls return the same object. The connection keeps
    // ownership and the pointer is valid no longer than the connection.
    ISqlToCBulkConverterFactory* DSIConnection::GetSqlToCBulkConverterFactory()
    {
        Support::CriticalSectionLock lock(m_lock);
        if (!m_bulkConverterFactory)
        {
            m_bulkConverterFactory = CreateSqlToCBulkConverterFactory();
        }
        return m_bulkConverterFactory.Get();
    }

    Support::AutoPtr<ISqlToCBulkConverterFactory> DSIConnection::CreateSqlToCBulkConverterFactory()
    {
        return Support::MakeAutoPtr<DSISqlToCBulkConverterFactory>(this);
    }

    Support::SqlCTypeMetadataFactory* DSIConnection::GetSqlCTypeMetadataFactory()
    {
        Support::CriticalSectionLock lock(m_lock);
        if (!m_isCEncodingApplied)
        {
            // The encoding is applied on the first request and not in the constructor, so a value
            // set between construction and first use is honoured. Changes made after that are
            // picked up only once Reset has cleared the flag.
            m_sqlCTypeMetadataFactory->SetCharEncoding(
                static_cast<Support::EncodingType>(GetProperty(DSI_CONN_APP_CHAR_ENCODING)->GetInt16Value()));
            // Set last, so if the property is missing or cannot be read, the flag stays false and
            // the next call tries again.
            m_isCEncodingApplied = true;
        }
        return m_sqlCTypeMetadataFactory.Get();
    }

    bool DSIConnection::IsSensitiveAttribute(const quarn_wstring& in_settingName)
    {
        return IsUserOrPassword(in_settingName);
    }

    // Restores the defaults, then lets DoReset do the connection's own part, which can therefore
    // override them. Calls must not be nested, as the assertion states.
    void DSIConnection::Reset()
    {
        QUARN_ASSERT(!m_isBeingReset);
        m_isBeingReset = true;
        {
            // The cached results are marked stale in a short block of their own, and m_lock is
            // released before the defaults are written and DoReset is called.
            Support::CriticalSectionLock lock(m_lock);
            m_isCEncodingApplied = false;
            m_isLocaleResolved = false;
        }
        try
        {
            SetDefaultProperties();
            DoReset();
        }
        catch (...)
        {
            // Without this, a failed reset would leave the flag set: the next Reset would trip the
            // assertion, and SetProperty would go on skipping the catalog check.
            m_isBeingReset = false;
            throw;
        }
        m_isBeingReset = false;
    }

    // Applies the defaults in stages: the feature groups through the utilities, then the plain
    // table rows, then the values computed here, and last the copies from the driver. Properties
    // with keys outside these stages are left as they are, also during Reset.
    void DSIConnection::SetDefaultProperties()
    {
        DSIPropertyUtilities::SetCatalogSupport(this, true);
        DSIPropertyUtilities::SetReadOnly(this, true);
        DSIPropertyUtilities::SetSchemaSupport(this, true);
        DSIPropertyUtilities::SetStoredProcedureSupport(this, false);

        quarn_size_t count = 0;
        const DSIConnPropertyDefault* table = GetConnPropertyDefaults(count);
        // Goes through the table twice, first for the string rows and then for the others. The
        // last condition of the filter below makes each accepted row match exactly one of the two
        // passes, so no property is set twice.
        for (bool wideStrings : { true, false })
        {
            for (quarn_size_t i = 0; i < count; ++i)
            {
                const DSIConnPropertyDefault& row = table[i];
                // Leaves out rows that get their value elsewhere: copies and computed values in
                // the steps further down, the utilities' keys in the calls above, and the
                // connection string right after the collation.
                if ((K_COPY == row.m_kind) || (K_SPECIAL == row.m_kind) || IsSetByTheUtilities(row.m_key) ||
                    (DSI_CONN_CONNECTION_STRING == row.m_key) || ((K_WSTRING == row.m_kind) != wideStrings))
                {
                    continue;
                }
                SetProperty(row.m_key, MakeDefault(row));
            }
        }

        quarn_wstring collation(Support::ICUUtils::GetEncoding(Support::GetDataBaseWCharEncoding()));
        // The underscore only joins an encoding name to the suffix. With an encoding name of "X"
        // the result is "X_BINARY", and with no name it is plain "BINARY" without a leading
        // underscore.
        if (0 != collation.GetLength())
        {
            collation += quarn_wstring(u"_");
        }
        collation += quarn_wstring(u"BINARY");
        SetProperty(DSI_CONN_COLLATION_SEQ, AttributeData::MakeNewWStringAttributeData(collation));
        SetProperty(DSI_CONN_CONNECTION_STRING, AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"")));
        SetProperty(DSI_CONN_APP_CHAR_ENCODING,
                    AttributeData::MakeNewInt16AttributeData(static_cast<quarn_int16>(quarn_wstring::GetAppCharEncoding())));

        IDriver* driver = GetParentEnvironment()->GetParentDriver();
        for (quarn_size_t i = 0; i < count; ++i)
        {
            if (K_COPY == table[i].m_kind)
            {
                // For these rows m_number is a driver key, not a value. The clone is essential,
                // because SetProperty takes ownership: passing the driver's own pointer would have
                // both objects delete it.
                SetProperty(table[i].m_key,
                            driver->GetProperty(static_cast<quarn_int32>(table[i].m_number))->Clone());
            }
        }
    }

    bool DSIConnection::SetConnectionSettingOfKind(const quarn_wstring& in_settingKey,
                                                   const DSIConnSettingRequestMap& in_connectionSettings,
                                                   DSIConnSettingResponseMap& io_connectionSettings,
                                                   bool in_isPresentEnough, quarn_int32 in_kind)
    {
        const auto it = in_connectionSettings.find(in_settingKey);
        if (in_connectionSettings.end() != it)
        {
            quarn_string text;
            it->second.GetWStringValue().GetAsAnsiStringInAppEncoding(text);
            // An empty value counts as an answer only if the caller says presence is enough. With
            // "PWD=" and in_isPresentEnough false, the setting is asked for again; with true it is
            // accepted.
            if (in_isPresentEnough || !text.empty())
            {
                return true;
            }
        }
        // Reached when the setting is absent or empty where text is needed. The response entry
        // tells the caller what is still wanted, and any earlier entry under the same key is
        // replaced.
        Support::ConnectionSetting setting(in_kind);
        setting.SetLabel(in_settingKey);
        setting.SetFlag(in_isPresentEnough);
        io_connectionSettings[in_settingKey] = setting;
        return false;
    }

    bool DSIConnection::SetConnectionSetting(const quarn_wstring& in_settingKey,
                                             const DSIConnSettingRequestMap& in_connectionSettings,
                                             DSIConnSettingResponseMap& io_connectionSettings, bool in_isPresentEnough)
    {
        return SetConnectionSettingOfKind(in_settingKey, in_connectionSettings, io_connectionSettings,
                                          in_isPresentEnough, Support::ConnectionSetting::SETTING_OPTIONAL);
    }

    bool DSIConnection::SetRequiredConnectionSetting(const quarn_wstring& in_settingKey,
                                                     const DSIConnSettingRequestMap& in_connectionSettings,
                                                     DSIConnSettingResponseMap& io_connectionSettings,
                                                     bool in_isPresentEnough)
    {
        return SetConnectionSettingOfKind(in_settingKey, in_connectionSettings, io_connectionSettings,
                                          in_isPresentEnough, Support::ConnectionSetting::SETTING_REQUIRED);
    }

    // The pointer handed out refers to the value inside in_connectionSettings, so it is valid only
    // while that map keeps the entry. When the key is absent, out_value is left untouched and must
    // not be used.
    bool DSIConnection::FindConnectionSetting(const quarn_wstring& in_settingKey,
                                              const DSIConnSettingRequestMap& in_connectionSettings,
                                              const Support::Variant*& out_value)
    {
        const auto it = in_connectionSettings.find(in_settingKey);
        if (in_connectionSettings.end() == it)
        {
            return false;
        }
        out_value = &it->second;
        return true;
    }

    const Support::Variant& DSIConnection::GetConnectionSetting(const quarn_wstring& in_settingKey,
                                                                const DSIConnSettingRequestMap& in_connectionSettings)
    {
        const auto it = in_connectionSettings.find(in_settingKey);
        if (in_connectionSettings.end() == it)
        {
            // The call has to throw, since the return below reads the iterator and there is no
            // entry to return. Use FindConnectionSetting where absence is acceptable.
            ThrowReqSettingNotFound(in_settingKey);
        }
        return it->second;
    }

    // ---- DSIPropertyUtilities ----

    void DSIPropertyUtilities::SetCatalogSupport(IConnection* in_connection, bool in_isSupported)
    {
        QUARN_ASSERT(NULL != in_connection);
        in_connection->SetProperty(DSI_CONN_CATALOG_NAME,
                                   AttributeData::MakeNewWStringAttributeData(quarn_wstring(in_isSupported ? u"Y" : u"N")));
        in_connection->SetProperty(DSI_CONN_CATALOG_TERM, AttributeData::MakeNewWStringAttributeData(
                                                              quarn_wstring(in_isSupported ? u"catalog" : u"")));
        in_connection->SetProperty(DSI_CONN_CATALOG_USAGE, AttributeData::MakeNewUInt32AttributeData(in_isSupported ? 31 : 0));
    }

    void DSIPropertyUtilities::SetReadOnly(IConnection* in_connection, bool in_isReadOnly)
    {
        QUARN_ASSERT(NULL != in_connection);
        in_connection->SetProperty(DSI_CONN_ACCESS_MODE, AttributeData::MakeNewUInt32AttributeData(0));
        in_connection->SetProperty(DSI_CONN_DATA_SOURCE_READ_ONLY,
                                   AttributeData::MakeNewWStringAttributeData(quarn_wstring(in_isReadOnly ? u"Y" : u"N")));
    }

    // HasSchemaSupport reads the term and the usage, so these two must agree. The maximum name
    // length follows the switch as well, 256 or 0, but plays no part in that test.
    void DSIPropertyUtilities::SetSchemaSupport(IConnection* in_connection, bool in_isSupported)
    {
        QUARN_ASSERT(NULL != in_connection);
        in_connection->SetProperty(DSI_CONN_SCHEMA_TERM, AttributeData::MakeNewWStringAttributeData(
                                                             quarn_wstring(in_isSupported ? u"schema" : u"")));
        in_connection->SetProperty(DSI_CONN_SCHEMA_USAGE, AttributeData::MakeNewUInt32AttributeData(in_isSupported ? 31 : 0));
        in_connection->SetProperty(DSI_CONN_MAX_SCHEMA_NAME_LEN,
                                   AttributeData::MakeNewUInt16AttributeData(in_isSupported ? 256 : 0));
    }

    void DSIPropertyUtilities::SetStoredProcedureSupport(IConnection* in_connection, bool in_isSupported)
    {
        QUARN_ASSERT(NULL != in_connection);
        in_connection->SetProperty(DSI_CONN_PROCEDURE_TERM, AttributeData::MakeNewWStringAttributeData(
                                                                quarn_wstring(in_isSupported ? u"procedure" : u"")));
        in_connection->SetProperty(DSI_CONN_PROCEDURES,
                                   AttributeData::MakeNewWStringAttributeData(quarn_wstring(in_isSupported ? u"Y" : u"N")));
    }

    // Unlike the groups above, this property is not in IsSetByTheUtilities, so its default is left
    // to the table. The assertion takes DSI_TC_DDL_IGNORE as the highest level.
    void DSIPropertyUtilities::SetTransactionSupport(IConnection* in_connection, quarn_uint16 in_level)
    {
        QUARN_ASSERT(NULL != in_connection);
        QUARN_ASSERT(in_level <= DSI_TC_DDL_IGNORE);
        in_connection->SetProperty(DSI_CONN_TXN_CAPABLE, AttributeData::MakeNewUInt16AttributeData(in_level));
    }

    bool DSIPropertyUtilities::HasCatalogSupport(IConnection* in_connection)
    {
        QUARN_ASSERT(in_connection);
        // Any text other than "N" passes this first test, and the term and the usage then decide.
        // The procedure test further down is stricter and demands exactly "Y".
        if (quarn_wstring(u"N") == WString(in_connection->GetProperty(DSI_CONN_CATALOG_NAME)))
        {
            return false;
        }
        if (0 == WString(in_connection->GetProperty(DSI_CONN_CATALOG_TERM)).GetLength())
        {
            return false;
        }
        return 0 != in_connection->GetProperty(DSI_CONN_CATALOG_USAGE)->GetUInt32Value();
    }

    bool DSIPropertyUtilities::HasSchemaSupport(IConnection* in_connection)
    {
        QUARN_ASSERT(in_connection);
        return (0 != WString(in_connection->GetProperty(DSI_CONN_SCHEMA_TERM)).GetLength()) &&
               (0 != in_connection->GetProperty(DSI_CONN_SCHEMA_USAGE)->GetUInt32Value());
    }

    // Needs both a term and the text "Y". After the defaults the answer is false, because
    // SetDefaultProperties switches procedures off.
    bool DSIPropertyUtilities::HasStoredProcedureSupport(IConnection* in_connection)
    {
        QUARN_ASSERT(in_connection);
        return (0 != WString(in_connection->GetProperty(DSI_CONN_PROCEDURE_TERM)).GetLength()) &&
               (quarn_wstring(u"Y") == WString(in_connection->GetProperty(DSI_CONN_PROCEDURES)));
    }
}
}
