// The builders of parameter lists and diagnostics used at throw sites.
#include "Support/Exceptions/LocalizableDiagnosticBuilder.h"

#include "Support/Exceptions/SupportException.h"
#include "Support/PlatformAbstraction/NumberConverter.h"

namespace Quarn
{
namespace Support
{
    LocalizableStringVecBuilder::LocalizableStringVecBuilder(quarn_size_t in_reserve)
    {
        m_parameters.reserve(in_reserve);
    }

    LocalizableStringVecBuilder& LocalizableStringVecBuilder::AddParameter(quarn_wstring in_parameter)
    {
        m_parameters.emplace_back(in_parameter);
        return *this;
    }

    LocalizableStringVecBuilder& LocalizableStringVecBuilder::AddParameter(const quarn_string& in_parameter)
    {
        return AddParameter(quarn_wstring(in_parameter));
    }

    LocalizableStringVecBuilder& LocalizableStringVecBuilder::AddParameter(const char* in_parameter)
    {
        return AddParameter(quarn_wstring(in_parameter));
    }

    LocalizableStringVecBuilder& LocalizableStringVecBuilder::AddParameter(const std::u16string& in_parameter)
    {
        return AddParameter(quarn_wstring(in_parameter));
    }

    LocalizableStringVecBuilder& LocalizableStringVecBuilder::AddParameter(
        const char* in_buffer,
        quarn_int32 in_length,
        EncodingType in_encoding)
    {
        return AddParameter(quarn_wstring(in_buffer, in_length, in_encoding));
    }

    LocalizableStringVecBuilder& LocalizableStringVecBuilder::AddParameter(const char16_t* in_buffer, quarn_int32 in_length)
    {
        return AddParameter(quarn_wstring(in_buffer, in_length));
    }

    LocalizableStringVecBuilder& LocalizableStringVecBuilder::AddParameter(quarn_uint64 in_parameter)
    {
        return AddParameter(NumberConverter::ConvertUInt64ToWString(in_parameter));
    }

    LocalizableStringVecBuilder& LocalizableStringVecBuilder::AddParameter(const LocalizableString& in_parameter)
    {
        m_parameters.push_back(in_parameter);
        return *this;
    }

    LocalizableDiagnosticBuilder::LocalizableDiagnosticBuilder(
        quarn_int32 in_componentId,
        const quarn_wstring& in_messageKey,
        quarn_size_t in_reserve) :
        m_messageKey(in_messageKey),
        m_componentId(in_componentId),
        m_parameters(in_reserve)
    {
        CheckUsable("LocalizableDiagnosticBuilder::LocalizableDiagnosticBuilder", __LINE__);
    }

    void LocalizableDiagnosticBuilder::CheckUsable(const char* in_functionName, int in_line) const
    {
        // The key is moved out by a Build that does not keep the builder.
        if (m_messageKey.IsNull())
        {
            QUARN_THROW(InvalidOperationException(
                SupportError(QU_ERR_INVALID_OPR), MakeInvalidOperationParameters(in_functionName, __FILE__, in_line)));
        }
    }

    LocalizableDiagnostic LocalizableDiagnosticBuilder::Build(bool in_keep)
    {
        CheckUsable("LocalizableDiagnosticBuilder::Build", __LINE__);
        if (in_keep)
        {
            return LocalizableDiagnostic(m_componentId, m_messageKey, m_parameters.GetParameters());
        }
        // Moving the key out leaves it null: that spends the builder.
        const quarn_wstring key(std::move(m_messageKey));
        LocalizableStringVec parameters(std::move(m_parameters.GetParameters()));
        m_parameters.GetParameters().clear();
        return LocalizableDiagnostic(m_componentId, key, std::move(parameters));
    }
}
}
