// A connection of the smallest kind for the parser's tests: properties by key
// and a message source that knows a few texts (and says -1 for the others).
#pragma once

#include "DSI/Core/DSIConnProperties.h"
#include "DSI/Core/IConnection.h"
#include "DSI/Core/IMessageSource.h"
#include "Support/AttributeData.h"
#include "Support/Exceptions/ErrorException.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace QuarnParserTest
{
    using namespace Quarn;
    using Quarn::Support::quarn_string;
    using Quarn::Support::quarn_wstring;

    // It has no state, so it doesn't matter how many instances exist or which one answers.
    class TestMessageSource : public DSI::IMessageSource
    {
    public:
        quarn_int32 GetNativeErrorCode(const quarn_wstring&, quarn_int32) override { return 1; }

        // The parameters are dropped and the plain lookup answers, so a text never has values
        // filled in.
        quarn_wstring LoadMessage(const quarn_string& in_locale, const quarn_wstring& in_messageKey,
                                  quarn_int32 in_componentId, const std::vector<quarn_wstring>&,
                                  quarn_int32& out_nativeErrorCode) override
        {
            return LoadMessage(in_locale, in_messageKey, in_componentId, out_nativeErrorCode);
        }

        quarn_wstring LoadMessage(const quarn_string&, const quarn_wstring& in_messageKey, quarn_int32 in_componentId,
                                  quarn_int32& out_nativeErrorCode) override
        {
            // Stored texts start with their vendor, component and code, as
            // the driver's message files give them.
            if ((4 == in_componentId) && (in_messageKey == quarn_wstring(u"syntax error")))
            {
                out_nativeErrorCode = 4100;
                // The bracketed prefix and code are there so that the tests can see them removed:
                // ParseStatementTest expects only "Syntax error" in the parser's exception.
                return quarn_wstring(u"[Quarn][SQLEngine] (4100) Syntax error");
            }
            // The negative code together with an empty text reports a missing message. The tests
            // rely on this to see bare keys such as MaxNestingDepthExceeded as the first
            // parameter.
            out_nativeErrorCode = -1;
            return quarn_wstring::GetEmptyString();
        }
    };

    // Only the properties, the message source and the locale carry meaning. The other overrides
    // exist because the interface demands them; they do nothing or return a fixed neutral answer.
    class TestConnection : public DSI::IConnection
    {
    public:
        /// Sets a property (a 16-bit or 32-bit number or a text, by the key's type).
        void SetUInt16(quarn_int32 in_key, quarn_uint16 in_value)
        {
            // The map entry is created if needed, and reset takes ownership of the new value and
            // lets go of an earlier one, so a test can set the same key twice.
            m_properties[in_key].reset(Support::AttributeData::MakeNewUInt16AttributeData(in_value));
        }
        void SetUInt32(quarn_int32 in_key, quarn_uint32 in_value)
        {
            // Nothing here checks that the width fits the key; the caller picks the setter. The
            // tests use 16 bits for the column count and name lengths, and 32 bits for the
            // statement length.
            m_properties[in_key].reset(Support::AttributeData::MakeNewUInt32AttributeData(in_value));
        }
        void SetText(quarn_int32 in_key, const quarn_wstring& in_value)
        {
            m_properties[in_key].reset(Support::AttributeData::MakeNewWStringAttributeData(in_value));
        }

        DSI::DSIPropertyValue GetProperty(quarn_int32 in_key) override
        {
            // A find is used and not the index operator, which would add an empty entry for each
            // key that is merely asked for.
            const auto found = m_properties.find(in_key);
            // Null means that the property was never set. Tests that set no limits run entirely on
            // this answer.
            return (m_properties.end() == found) ? nullptr : found->second;
        }

        Support::SharedPtr<DSI::IMessageSource> GetMessageSource() override
        {
            // Each call makes a new source and hands it to the shared pointer, which deletes it
            // when the last user is done.
            return Support::SharedPtr<DSI::IMessageSource>(new TestMessageSource());
        }
        // TestMessageSource ignores the locale, so this value has no effect on the texts.
        quarn_string GetLocale() override { return "en-US"; }

        // The rest of the interface is not used by the parser.
        Support::IWarningListener* GetWarningListener() override { return nullptr; }
        void RegisterWarningListener(Support::IWarningListener*) override {}
        void BeginTransaction() override {}
        void CopyProperties(DSI::DSIConnPropertyMap&) override {}
        void Commit() override {}
        DSI::IStatement* CreateStatement() override { return nullptr; }
        void Disconnect() override {}
        // This agrees with IsCustomProperty below, which denies every key.
        DSI::DSIPropertyValue GetCustomProperty(quarn_int32) override { return nullptr; }
        Support::AttributeType GetCustomPropertyType(quarn_int32) override { return Support::AttributeType(); }
        quarn_wstring GetDataSourceName() override { return quarn_wstring(u"test"); }
        Support::ILogger* GetLog() override { return nullptr; }
        DSI::DSIMetadataFilterFactory* GetMetadataFilterFactory() override { return nullptr; }
        DSI::IEnvironment* GetParentEnvironment() override { return nullptr; }
        DSI::ISqlToCBulkConverterFactory* GetSqlToCBulkConverterFactory() override { return nullptr; }
        Support::SqlConverterFactory* GetSqlConverterFactory() override { return nullptr; }
        Support::SqlDataFactory* GetSqlDataFactory() override { return nullptr; }
        Support::SqlDataTypeUtilities* GetSqlDataTypeUtilities() override { return nullptr; }
        Support::SqlTypeMetadataFactory* GetSqlTypeMetadataFactory() override { return nullptr; }
        Support::SqlCDataTypeUtilities* GetSqlCDataTypeUtilities() override { return nullptr; }
        Support::SqlCTypeMetadataFactory* GetSqlCTypeMetadataFactory() override { return nullptr; }
        Support::TypeConversionInfo* GetTypeConversionInfo() override { return nullptr; }
        Support::SqlCDataPool* GetSqlCDataPool() override { return nullptr; }
        bool IsCustomProperty(quarn_int32) override { return false; }
        bool IsSensitiveAttribute(const quarn_wstring&) override { return false; }
        bool IsSettingAccepted(const quarn_wstring&) override { return true; }
        void RegisterConnectionAttributes(void*) override {}
        void Reset() override {}
        void Rollback() override {}
        void SetCustomProperty(quarn_int32, Support::AttributeData*) override {}
        // Values passed through the interface are not stored, so GetProperty won't return them.
        // Tests have to use SetUInt16, SetUInt32 or SetText.
        void SetProperty(quarn_int32, Support::AttributeData*) override {}
        void ToNativeSql(const quarn_wstring& in_sqlString, quarn_wstring& out_nativeSqlString) override
        {
            // The text is passed on unchanged, as if the SQL were native already.
            out_nativeSqlString = in_sqlString;
        }
        void OnResultConnectionSettings(DSI::DSIConnSettingRequestMap&) override {}
        void CancelOperation() override {}
        void ClearCancel() override {}

    private:
        // Values are shared and const, so one that has been handed out can't be altered through
        // the map. Access isn't locked; the concurrent test gives each thread a connection of its
        // own.
        std::map<quarn_int32, std::shared_ptr<const Support::AttributeData>> m_properties;
    };

    /// The UTF-8 text of a wide string, for readable comparisons.
    inline std::string Narrow(const quarn_wstring& in_text)
    {
        // UTF-8 lets the tests write expected texts as plain byte escapes, such as \xC3\xA9 for an
        // accented e, and compare them as std::string.
        return in_text.GetAsAnsiString(Support::ENC_UTF8);
    }

    /// The message key of an engine exception.
    inline std::string KeyOf(const Support::ErrorException& in_exception)
    {
        // The key is read and not the loaded text, so checks on it don't depend on what the
        // message source knows.
        return Narrow(in_exception.GetLocalizableDiagnostic().GetMessageKey());
    }

    /// The plain-text parameters of an engine exception.
    inline std::vector<std::string> ParametersOf(const Support::ErrorException& in_exception)
    {
        std::vector<std::string> result;
        // The order is kept, because tests read the entries by index: for a parser failure the
        // message is first and the marked statement second.
        for (const quarn_wstring& text : in_exception.GetParameterTexts())
        {
            result.push_back(Narrow(text));
        }
        return result;
    }
}
