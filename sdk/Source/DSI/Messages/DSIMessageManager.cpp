// The message manager: component files, readers per locale, the fallback
// texts, and the one entry that never throws.
#include "DSI/Messages/DSIMessageManager.h"

#include "DSI/Startup/DSIDriverSingleton.h"
#include "DSI/Messages/DSIXmlMessageReader.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/QuarnAssert.h"

#include "Messages/DSIErrorRaising.h"

namespace Quarn
{
namespace DSI
{
namespace MessageManagerDetail
{
    const char* const DEFAULT_LOCALE = "en-US";

    struct BuiltInFile
    {
        const char16_t* m_name;
        std::vector<quarn_int32> m_componentIds;
    };

    /// The built-in component files, in the order their readers are made.
    const std::vector<BuiltInFile>& BuiltInFiles()
    {
        static const std::vector<BuiltInFile> files = {
            {u"ODBCMessages", {1, 2, 3}},
            {u"SQLEngineMessages", {4}},
            {u"CSCommonMessages", {5}},
            {u"ServerMessages", {7}},
            {u"OLEDBMessages", {11}}};
        return files;
    }

    bool IsBuiltInComponent(quarn_int32 in_componentId)
    {
        return (11 == in_componentId) || ((1 <= in_componentId) && (in_componentId <= 7));
    }
}

using namespace MessageManagerDetail;

quarn_wstring FormatMessageParameterList(const std::vector<quarn_wstring>* in_parameters)
{
    quarn_wstring list(u"[");
    if (nullptr != in_parameters)
    {
        for (size_t i = 0; i < in_parameters->size(); ++i)
        {
            if (0 != i)
            {
                list += quarn_wstring(u", ");
            }
            list += quarn_wstring(u"'") + (*in_parameters)[i] + quarn_wstring(u"'");
        }
    }
    list += quarn_wstring(u"]");
    return list;
}

DSIMessageManager::DSIMessageManager(bool in_useVendorPrefix) : m_useVendorPrefix(in_useVendorPrefix)
{
    for (const BuiltInFile& file : BuiltInFiles())
    {
        for (quarn_int32 id : file.m_componentIds)
        {
            m_componentFiles[id] = quarn_wstring(file.m_name);
        }
    }
    Support::CriticalSectionLock lock(m_lock);
    LoadBuiltInReaders(DEFAULT_LOCALE);
}

DSIMessageManager::~DSIMessageManager() = default;

void DSIMessageManager::RegisterMessages(
    const quarn_wstring& in_fileName,
    const std::vector<quarn_int32>& in_componentIds)
{
    QUARN_ASSERT(0 < in_fileName.GetLength());
    Support::CriticalSectionLock lock(m_lock);
    for (quarn_int32 id : in_componentIds)
    {
        const auto existing = m_componentFiles.find(id);
        if (m_componentFiles.end() != existing)
        {
            QUARN_RAISE_DSI_ERROR(
                quarn_wstring(u"DuplicateComponentErr"),
                {Support::NumberConverter::ConvertInt32ToWString(id), in_fileName, existing->second});
        }
        m_componentFiles[id] = in_fileName;
    }
}

void DSIMessageManager::SetVendorName(const quarn_wstring& in_vendor)
{
    const quarn_wstring bracketed = quarn_wstring(u"[") + in_vendor + quarn_wstring(u"]");
    Support::CriticalSectionLock lock(m_lock);
    if (bracketed != m_vendorName)
    {
        m_vendorName = bracketed;
        if (m_useVendorPrefix)
        {
            Reload();
        }
    }
}

void DSIMessageManager::Reload()
{
    Support::CriticalSectionLock lock(m_lock);
    m_cache.Clear();
    m_readers.clear();
    m_loadedLocales.clear();
    LoadBuiltInReaders(DEFAULT_LOCALE);
}

void DSIMessageManager::LoadBuiltInReaders(const quarn_string& in_locale)
{
    ReaderMap& readers = m_readers[in_locale];
    for (const BuiltInFile& file : BuiltInFiles())
    {
        readers[quarn_wstring(file.m_name)] = std::make_shared<DSIXmlMessageReader>(quarn_wstring(file.m_name), in_locale, true);
    }
    m_loadedLocales.insert(in_locale);
}

void DSIMessageManager::GetErrorMessage(
    const quarn_string& in_locale,
    const quarn_wstring& in_key,
    quarn_int32 in_componentId,
    quarn_wstring& out_text,
    quarn_int32& out_nativeErrorCode,
    const std::vector<quarn_wstring>* in_parameters)
{
    try
    {
        if (m_cache.Lookup(in_locale, in_key, in_componentId, out_text, out_nativeErrorCode))
        {
            return;
        }
        FindMessage(in_locale, in_key, in_parameters, in_componentId, out_text, out_nativeErrorCode);
    }
    catch (...)
    {
        try
        {
            quarn_string key;
            quarn_string parameters;
            in_key.GetAsAnsiString(key);
            FormatMessageParameterList(in_parameters).GetAsAnsiString(parameters);
            quarn_string what;
            Support::GetCurrentExceptionMessage().GetAsAnsiString(what);
            QUARN_LOG_ERROR(DSIDriverSingleton::GetDriverLog(), "Quarn::DSI", "DSIMessageManager", "GetErrorMessage",
                            "Exception caught - in_locale='%s' in_messageID='%s' in_messageParameters=%s "
                            "in_sourceComponentID=%d : %s",
                            in_locale.c_str(), key.c_str(), parameters.c_str(), in_componentId, what.c_str());
        }
        catch (...)
        {
        }
    }
}

void DSIMessageManager::FindMessage(
    const quarn_string& in_locale,
    const quarn_wstring& in_key,
    const std::vector<quarn_wstring>* in_parameters,
    quarn_int32 in_componentId,
    quarn_wstring& out_text,
    quarn_int32& out_nativeErrorCode)
{
    Support::CriticalSectionLock lock(m_lock);
    const auto file = m_componentFiles.find(in_componentId);
    if (m_componentFiles.end() == file)
    {
        MakeFallbackText(in_key, in_parameters, in_componentId,
                         quarn_wstring(u"Invalid source component ID: ")
                             + Support::NumberConverter::ConvertInt32ToWString(in_componentId),
                         out_text, out_nativeErrorCode);
        return;
    }
    if (0 == m_loadedLocales.count(in_locale))
    {
        LoadBuiltInReaders(in_locale);
    }
    ReaderMap& readers = m_readers[in_locale];
    auto reader = readers.find(file->second);
    if (readers.end() == reader)
    {
        if (IsBuiltInComponent(in_componentId))
        {
            if ((DEFAULT_LOCALE != in_locale)
                && m_cache.Lookup(DEFAULT_LOCALE, in_key, in_componentId, out_text, out_nativeErrorCode))
            {
                return;
            }
            MakeFallbackText(in_key, in_parameters, in_componentId,
                             quarn_wstring(u"No message found for the given MessageID/Component combination."),
                             out_text, out_nativeErrorCode);
            return;
        }
        reader = readers.emplace(file->second,
                                 std::make_shared<DSIXmlMessageReader>(file->second, in_locale, true)).first;
    }

    // Reading the file may load the settings for the first time, and a
    // changed message folder reloads this manager on the same thread: from
    // here on neither the map nor its iterators may be used.
    const std::shared_ptr<DSIXmlMessageReader> current = reader->second;
    switch (m_cache.GetErrorMessage(*current, in_locale, in_key, in_componentId,
                                    m_useVendorPrefix ? &m_vendorName : nullptr, out_text, out_nativeErrorCode))
    {
        case DSIMessageCache::FOUND:
            return;
        case DSIMessageCache::NOT_IN_FILE:
            MakeFallbackText(in_key, in_parameters, in_componentId,
                             quarn_wstring(u"Message not found in file ") + current->GetFilePath(),
                             out_text, out_nativeErrorCode);
            return;
        case DSIMessageCache::NO_FILE:
        {
            const std::vector<quarn_wstring> paths = current->GetCandidateFilePaths(true);
            MakeFallbackText(in_key, in_parameters, in_componentId,
                             quarn_wstring(u"Could not open error message files - Check that ") + paths[0]
                                 + quarn_wstring(u" or ") + paths[1]
                                 + quarn_wstring(u" exists and are accessible."),
                             out_text, out_nativeErrorCode);
            return;
        }
    }
}

void DSIMessageManager::MakeFallbackText(
    const quarn_wstring& in_key,
    const std::vector<quarn_wstring>* in_parameters,
    quarn_int32 in_componentId,
    const quarn_wstring& in_reason,
    quarn_wstring& out_text,
    quarn_int32& out_nativeErrorCode) const
{
    quarn_wstring text = m_useVendorPrefix ? (m_vendorName + quarn_wstring(u"[")) : quarn_wstring(u"[");
    text += quarn_wstring(u"DSI] An error occurred while attempting to retrieve the error message for key '") + in_key;
    if ((nullptr != in_parameters) && !in_parameters->empty())
    {
        text += quarn_wstring(u"' with message parameters ") + FormatMessageParameterList(in_parameters)
            + quarn_wstring(u" and component ID ");
    }
    else
    {
        text += quarn_wstring(u"' and component ID ");
    }
    text += Support::NumberConverter::ConvertInt32ToWString(in_componentId) + quarn_wstring(u": ") + in_reason;
    out_text = text;
    out_nativeErrorCode = -1;
}
}
}
