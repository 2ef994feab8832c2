// The driver-wide settings: one table of UTF-8 keys and values, loaded once
// from the INI file or the settings key, under one re-entrant lock.
//
// Listeners hear of a change after the read that loaded it has left the
// lock: a listener takes locks of its own (the message manager's), and the
// message manager reads settings while it holds its lock, so a listener
// called under this lock would take the two in the other order.
#include "Support/PlatformAbstraction/QuarnSettingReader.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <vector>

#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/LocalizableDiagnostic.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/PlatformAbstraction/ConfigurationReader.h"
#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/PlatformAbstraction/ForkHold.h"
#include "Support/PlatformAbstraction/ICU/ICUUtils.h"
#include "Support/PlatformAbstraction/PlatformHelpers.h"
#include "Support/QuarnAssert.h"
#include "Support/Variant.h"
#include "quarn_trace.h"

namespace Quarn::Support {

namespace QuarnSettingReaderDetail {

// A plain function pointer keeps the map types the same for each kind of comparison, which lets
// tables with different orders be swapped.
typedef bool (*LessFunction)(const std::string&, const std::string&);

quarn_wstring Widen(const std::string& in_text)
{
    return quarn_wstring(in_text.data(), static_cast<quarn_int32>(in_text.size()), ENC_UTF8);
}

// A null string becomes the empty text, so the tables do not tell null from empty.
std::string Narrow(const quarn_wstring& in_text)
{
    return in_text.IsNull() ? std::string() : in_text.GetAsAnsiString(ENC_UTF8);
}

// Changes only A to Z and ignores the process locale. Working on unsigned values puts the bytes of
// multi-byte UTF-8 characters after ASCII, whatever the sign of char.
inline unsigned char AsciiLowerByte(char in_c)
{
    const unsigned char c = static_cast<unsigned char>(in_c);
    return (('A' <= c) && (c <= 'Z')) ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// Orders by the first byte that differs after lower-casing. "LogLevel" and "LOGPATH" agree on
// "log", then 'l' comes before 'p', so the first is less. If one text is a prefix of the other,
// the shorter comes first; "LogPath" and "LOGPATH" are not less either way and so are one key.
bool AsciiLess(const std::string& in_left, const std::string& in_right)
{
    const std::size_t n = std::min(in_left.size(), in_right.size());
    for (std::size_t i = 0; i < n; ++i)
    {
        const unsigned char l = AsciiLowerByte(in_left[i]);
        const unsigned char r = AsciiLowerByte(in_right[i]);
        if (l != r)
        {
            return l < r;
        }
    }
    return in_left.size() < in_right.size();
}

bool WideLocaleLess(const std::string& in_left, const std::string& in_right)
{
    return Widen(in_left).CaseInsensitiveCompare(Widen(in_right), CASE_INSENSITIVE_LOCALE) < 0;
}

bool WideFoldLess(const std::string& in_left, const std::string& in_right)
{
    return Widen(in_left).CaseInsensitiveCompare(Widen(in_right), CASE_INSENSITIVE_FOLD) < 0;
}

LessFunction LessFor(KeyComparatorKind in_kind)
{
    switch (in_kind)
    {
        case KEY_COMPARATOR_ASCII:
            return &AsciiLess;
        case KEY_COMPARATOR_WIDE_LOCALE:
            return &WideLocaleLess;
        case KEY_COMPARATOR_WIDE_FOLD:
            return &WideFoldLess;
    }
    QUARN_INVALID_ENUM(in_kind);
}

// Carries the chosen order as a value. Both tables must use the same order, or a spelling that
// finds a setting could miss its listeners.
class KeyComparator
{
public:
    explicit KeyComparator(LessFunction in_cmpFn) : m_cmpFn(in_cmpFn) { QUARN_ASSERT(m_cmpFn); }

    bool operator()(const std::string& in_left, const std::string& in_right) const
    {
        return m_cmpFn(in_left, in_right);
    }

private:
    // Not const, because assigning a table in Internal_Clear assigns its comparator too, and the
    // swap in Internal_OverrideKeyComparator exchanges it.
    LessFunction m_cmpFn;
};

typedef std::map<std::string, std::string, KeyComparator> SettingsTable;
typedef std::map<std::string, std::vector<ISettingListener*>, KeyComparator> ListenerTable;

// Turns the optimized encoding converters off while the setting reads true.
class QuarnOptimizedEncoderListener : public ISettingListener
{
public:
    void OnSettingChanged(const std::string& in_key, const std::string& in_oldValue,
                          const std::string& in_newValue) override;
};

// A change a load found, delivered to its listeners once the lock is left.
struct SettingNotice
{
    std::string m_name;
    std::string m_oldValue;
    std::string m_newValue;
    // A copy of the list as it stood when the change was found, so delivery needs neither the lock
    // nor the listener table.
    std::vector<ISettingListener*> m_listeners;
};

// The state shared by the whole process. Its tables, source names and load flags are changed under
// m_lock.
struct ReaderState
{
    ReaderState();

    CriticalSection m_lock;
    // Must name the order that both tables below were built with; Internal_OverrideKeyComparator
    // changes the three together.
    KeyComparatorKind m_kind = KEY_COMPARATOR_ASCII;
    SettingsTable m_settings{KeyComparator(&AsciiLess)};
    ListenerTable m_listeners{KeyComparator(&AsciiLess)};
    quarn_wstring m_iniFileName;
    // The part of the key path after "SOFTWARE\", which Internal_Load puts in front.
    quarn_wstring m_registryKey;
    quarn_wstring m_sectionName;
    const void* m_moduleHandle = nullptr;
    bool m_loaded = false;
    // Set while a load runs. The lock is re-entrant, so a read made by the loading thread itself
    // gets this far; the flag makes it answer from the table as it stands instead of starting a
    // second load.
    bool m_loading = false;
    std::string m_defaultLocale = "en-US";
    QuarnOptimizedEncoderListener m_optimizedEncoderListener;
    // Filled under the lock by Internal_SetSetting and emptied by the next Read that succeeds.
    std::vector<SettingNotice> m_notices;
    void (*m_optimizedConvertersHook)(bool) = nullptr;
    void (*m_stdErrLogHook)(const std::string&) = nullptr;
};

// Built on first use, so a caller that runs during static initialisation finds it constructed.
ReaderState& State()
{
    static ReaderState s_state;
    return s_state;
}

// Held through a fork, so that the child finds the table whole and the lock free.
void LockForFork()
{
    State().m_lock.Enter();
}

void UnlockAfterFork()
{
    State().m_lock.Leave();
}

// Registers addresses only; the state itself is not built until a read, a setter or a fork asks
// for it.
__attribute__((constructor)) void AddForkHandlers()
{
    ForkHold::Add(ForkHold::RANK_SETTINGS, &LockForFork, &UnlockAfterFork, &UnlockAfterFork);
}

// The encoding notices go to the platform's standard-error log; until the
// platform exists, to the low-level trace.
void LogStdErr(const std::string& in_line)
{
    // The hook is copied under the lock and called after it is left, so that writing to standard
    // error does not keep other threads from the settings.
    void (*hook)(const std::string&) = nullptr;
    {
        ReaderState& state = State();
        const ::Quarn::Support::ForkHold::Held held;
        CriticalSectionLock lock(state.m_lock);
        hook = state.m_stdErrLogHook;
    }
    if (hook)
    {
        hook(in_line);
        return;
    }
    QUARN_TRACE(1, "%s", in_line.c_str());
}

// Ends the process through quarn_abort; despite the name, nothing is thrown that a caller could
// catch. The line is passed in because __LINE__ here would name this function instead of the
// caller's place.
[[noreturn]] void ThrowAbort(const char* in_text, const char* in_function, int in_line)
{
    quarn_abort(in_function, __FILE__, in_line, "Assertion Failed: %s", in_text);
}

// The lock must be held. One listener may serve several keys, but the same pair twice aborts. A
// listener must not be null, since Deliver aborts on one.
void Internal_RegisterListener(ReaderState& io_state, ISettingListener* in_listener, const std::string& in_key)
{
    std::vector<ISettingListener*>& listeners = io_state.m_listeners[in_key];
    for (ISettingListener* listener : listeners)
    {
        if (listener == in_listener)
        {
            ThrowAbort("Attempted to register same <Listener, Key> combination twice.", __func__, __LINE__);
        }
    }
    listeners.push_back(in_listener);
}

void Internal_UnregisterListener(ReaderState& io_state, ISettingListener* in_listener, const std::string& in_key)
{
    const ListenerTable::iterator entry = io_state.m_listeners.find(in_key);
    if (io_state.m_listeners.end() == entry)
    {
        ThrowAbort("Attempted to unregister <Listener, Key> combination which wasn't registered. (No listeners on "
                   "that key)",
                   __func__, __LINE__);
    }
    std::vector<ISettingListener*>& listeners = entry->second;
    for (std::size_t i = 0; i < listeners.size(); ++i)
    {
        if (listeners[i] == in_listener)
        {
            // Fills the gap with the last entry, so the order is not kept: removing A from A, B, C
            // leaves C, B. The key stays in the table even when its list becomes empty.
            listeners[i] = listeners.back();
            listeners.pop_back();
            return;
        }
    }
    ThrowAbort("Attempted to unregister <Listener, Key> combination which wasn't registered.", __func__, __LINE__);
}

// Returns tables, source names and default locale to their starting state. Registered listeners
// are forgotten, except the reader's own, which is registered again at the end. The two platform
// hooks are left as they are.
void Internal_Clear(ReaderState& io_state)
{
    io_state.m_kind = KEY_COMPARATOR_ASCII;
    io_state.m_settings = SettingsTable(KeyComparator(&AsciiLess));
    io_state.m_listeners = ListenerTable(KeyComparator(&AsciiLess));
    // Any address of the library marks "look beside the library".
    io_state.m_moduleHandle = reinterpret_cast<const void*>(&Internal_Clear);
    io_state.m_loaded = false;
    io_state.m_defaultLocale = "en-US";
    io_state.m_iniFileName = quarn_wstring(u"");
    io_state.m_registryKey = quarn_wstring(u"");
    io_state.m_sectionName = quarn_wstring(u"");
    // Must come after the listener table is replaced, or the registration would be lost with the
    // old table.
    Internal_RegisterListener(io_state, &io_state.m_optimizedEncoderListener,
                              QuarnSettingReader::SETTING_DISABLE_OPTIMIZED_ENCODING_CONVERTER);
}

ReaderState::ReaderState()
{
    Internal_Clear(*this);
}

void Internal_SetSetting(ReaderState& io_state, const std::string& in_name, const std::string& in_value)
{
    QUARN_ASSERT(!in_name.empty());
    // Creates an empty entry for a new name, so an absent setting and an empty one count as equal:
    // loading "" for a new key raises no notice, while loading "true" raises one from "" to
    // "true".
    std::string& held = io_state.m_settings[in_name];
    if (held == in_value)
    {
        return;
    }
    const ListenerTable::const_iterator entry = io_state.m_listeners.find(in_name);
    // The list can be empty after its last listener was unregistered, and a notice would then have
    // nobody to go to.
    if ((io_state.m_listeners.end() != entry) && !entry->second.empty())
    {
        // Has to come before the assignment below, as held still carries the old value here.
        io_state.m_notices.push_back(SettingNotice{in_name, held, in_value, entry->second});
    }
    held = in_value;
}

// Runs outside the lock (see the top of the file).
void Deliver(const std::vector<SettingNotice>& in_notices)
{
    for (const SettingNotice& notice : in_notices)
    {
        for (ISettingListener* listener : notice.m_listeners)
        {
            if (nullptr == listener)
            {
                ThrowAbort("*vecIt", __func__, __LINE__);
            }
            listener->OnSettingChanged(notice.m_name, notice.m_oldValue, notice.m_newValue);
        }
    }
}

// Tries the INI file first and turns to the registry reader only if that reports failure; the two
// sources are not merged. The caller holds the lock and has set m_loading.
void Internal_Load(ReaderState& io_state)
{
    // Only the fold kind loads with fold comparison; the ASCII and locale kinds both load with the
    // locale one. The entries are then stored again in the table's own order.
    ConfigurationMap loaded{CaseInsensitiveComparator(
        (KEY_COMPARATOR_WIDE_FOLD == io_state.m_kind) ? CASE_INSENSITIVE_FOLD : CASE_INSENSITIVE_LOCALE)};
    // A null pointer, not an empty name, tells the readers that no section was chosen.
    const quarn_wstring* section = (0 == io_state.m_sectionName.GetLength()) ? nullptr : &io_state.m_sectionName;
    const char* source = "INI file";
    IniFileConfigurationReader ini(false, io_state.m_moduleHandle);
    if (!ini.LoadConfiguration(loaded, io_state.m_iniFileName, section))
    {
        source = "registry";
        RegistryConfigurationReader registry(false);
        registry.LoadConfiguration(loaded, quarn_wstring(u""), quarn_wstring(u"SOFTWARE\\") + io_state.m_registryKey,
                                   section, false);
    }
    for (const auto& [key, value] : loaded)
    {
        const std::string name = Narrow(key);
        const std::string text = Narrow(value.GetWStringValue());
        // Such entries are traced and skipped, because Internal_SetSetting asserts that a name is
        // not empty.
        if (name.empty())
        {
            QUARN_TRACE(1, "Config setting with empty name returned from %s, with value \"%s\"", source, text.c_str());
            continue;
        }
        Internal_SetSetting(io_state, name, text);
    }
}

// The first read triggers the load; later ones only look in the table. An unknown key answers the
// empty text, so callers cannot tell it from a key set to nothing.
std::string Internal_ReadSetting(ReaderState& io_state, const std::string& in_valueName)
{
    QUARN_ASSERT(!in_valueName.empty());
    if (!io_state.m_loaded && !io_state.m_loading)
    {
        io_state.m_loading = true;
        try
        {
            Internal_Load(io_state);
        }
        catch (...)
        {
            // With both flags false the next read tries the load again. Values stored before the
            // failure stay, and as they then compare equal they raise no second notice.
            io_state.m_loading = false;
            throw;
        }
        io_state.m_loading = false;
        io_state.m_loaded = true;
    }
    const SettingsTable::iterator found = io_state.m_settings.find(in_valueName);
    if (io_state.m_settings.end() != found)
    {
        return found->second;
    }
    // Remembers the unknown key as empty. If a load in progress brings a value for it later, that
    // counts as a change from the empty text.
    io_state.m_settings.emplace(in_valueName, std::string());
    return std::string();
}

void Internal_OverrideKeyComparator(ReaderState& io_state, KeyComparatorKind in_kind)
{
    if (in_kind == io_state.m_kind)
    {
        return;
    }
    const KeyComparator comparator(LessFor(in_kind));
    // Both tables are rebuilt aside and checked before the swap, so an exception leaves the old
    // ones in use.
    SettingsTable settings(io_state.m_settings.begin(), io_state.m_settings.end(), comparator);
    ListenerTable listeners(io_state.m_listeners.begin(), io_state.m_listeners.end(), comparator);
    // Keys that differ in the old order may be equal in the new one. "É" and "é" are two keys to
    // the ASCII order but one when folded, so the size drops from 2 to 1 and the change is
    // refused.
    if (settings.size() < io_state.m_settings.size())
    {
        throw std::runtime_error("Overriding key comparator merged existing settings!");
    }
    if (listeners.size() < io_state.m_listeners.size())
    {
        ThrowAbort("Should never happen.", __func__, __LINE__);
    }
    io_state.m_settings.swap(settings);
    io_state.m_listeners.swap(listeners);
    io_state.m_kind = in_kind;
}

// A value read under the lock; the changes its load found are delivered
// after the lock is left.
std::string Read(const std::string& in_key)
{
    ReaderState& state = State();
    std::vector<SettingNotice> notices;
    std::string value;
    {
        // Declared before the lock and therefore destroyed after it. The other routines that take
        // the lock keep the same order.
        const ::Quarn::Support::ForkHold::Held held;
        CriticalSectionLock lock(state.m_lock);
        value = Internal_ReadSetting(state, in_key);
        // Taking the list over under the lock empties the shared one, so no two threads deliver
        // the same change.
        notices.swap(state.m_notices);
    }
    Deliver(notices);
    return value;
}

// A directory ending with exactly one "/"; the empty text stays empty.
std::string WithSeparator(std::string in_directory)
{
    if (!in_directory.empty() && ('/' != in_directory.back()))
    {
        in_directory.push_back('/');
    }
    return in_directory;
}

// The value of a key or, when reading fails, the empty text.
std::string ReadOrEmpty(const char* in_key)
{
    try
    {
        return Read(in_key);
    }
    catch (...)
    {
        // Building the trace can itself throw, so it has its own handler and the empty text is
        // still returned.
        try
        {
            QUARN_ERROR_TRACE(ErrorException::GetCurrentExceptionAsErrorException());
        }
        catch (...)
        {
        }
        return std::string();
    }
}

[[noreturn]] void ThrowIllegalEncoding(const char* in_getter, const std::string& in_name)
{
    const std::string text = std::string("QuarnSettingReader::") + in_getter + "(): \"" + in_name +
                             "\" is not a legal encoding.";
    // Logged before the throw, so the reason reaches the log whatever the caller does with the
    // exception.
    LogStdErr(text);
    QUARN_THROW(StartupInitException(LocalizableDiagnostic(Widen(text), 0)));
}

// The exact (case-sensitive) names "UTF-16", "UTF-32" and, where allowed,
// "UTF-8"; the notice names the getter and the encoding.
bool MatchExactEncoding(const char* in_getter, const std::string& in_value, bool in_allowUtf8,
                        EncodingType& out_encoding)
{
    struct Name
    {
        const char* m_name;
        const char* m_notice;
        EncodingType m_encoding;
    };
    static const Name s_names[] = {
        {"UTF-8", "UTF-8", ENC_UTF8}, {"UTF-16", "UTF-16LE", ENC_UTF16_LE}, {"UTF-32", "UTF-32LE", ENC_UTF32_LE}};
    for (const Name& name : s_names)
    {
        // The match is exact, so "utf-16" is not taken here. out_encoding is written only on a
        // match.
        if ((in_value == name.m_name) && (in_allowUtf8 || (ENC_UTF8 != name.m_encoding)))
        {
            LogStdErr(std::string("QuarnSettingReader::") + in_getter + "(): " + name.m_notice);
            out_encoding = name.m_encoding;
            return true;
        }
    }
    return false;
}

void QuarnOptimizedEncoderListener::OnSettingChanged(const std::string& in_key, const std::string& in_oldValue,
                                                     const std::string& in_newValue)
{
    QUARN_ASSERT(in_oldValue != in_newValue);
    // The setting disables while the hook enables, hence the negation: a value that reads true
    // passes false to the converters.
    const bool disable = Variant(Widen(in_newValue)).GetBoolValue();
    void (*hook)(bool) = State().m_optimizedConvertersHook;
    if (hook)
    {
        hook(!disable);
    }
}

} // namespace QuarnSettingReaderDetail

using namespace QuarnSettingReaderDetail;

// The next read loads again. Listeners and source names must be set anew before it, as both are
// dropped here.
void QuarnSettingReader::Clear()
{
    ReaderState& state = State();
    const ::Quarn::Support::ForkHold::Held held;
    CriticalSectionLock lock(state.m_lock);
    Internal_Clear(state);
}

// Throws if two settings already held would become one key, and the old order then stays.
void QuarnSettingReader::OverrideKeyComparator(KeyComparatorKind in_kind)
{
    ReaderState& state = State();
    const ::Quarn::Support::ForkHold::Held held;
    CriticalSectionLock lock(state.m_lock);
    Internal_OverrideKeyComparator(state, in_kind);
}

std::string QuarnSettingReader::ReadSetting(const std::string& in_key)
{
    return Read(in_key);
}

void QuarnSettingReader::RegisterListener(ISettingListener* in_listener, const std::string& in_key)
{
    ReaderState& state = State();
    const ::Quarn::Support::ForkHold::Held held;
    CriticalSectionLock lock(state.m_lock);
    Internal_RegisterListener(state, in_listener, in_key);
}

void QuarnSettingReader::UnregisterListener(ISettingListener* in_listener, const std::string& in_key)
{
    ReaderState& state = State();
    const ::Quarn::Support::ForkHold::Held held;
    CriticalSectionLock lock(state.m_lock);
    Internal_UnregisterListener(state, in_listener, in_key);
}

// Only stores the names; the load reads them. They must be set before the first read. Once a load
// has succeeded, call Clear first and then this, since Clear empties the names as well.
void QuarnSettingReader::SetConfigurationSource(const quarn_wstring& in_iniFileName,
                                                const quarn_wstring& in_registryKey,
                                                const quarn_wstring& in_sectionName)
{
    ReaderState& state = State();
    const ::Quarn::Support::ForkHold::Held held;
    CriticalSectionLock lock(state.m_lock);
    state.m_iniFileName = in_iniFileName;
    state.m_registryKey = in_registryKey;
    state.m_sectionName = in_sectionName;
}

void QuarnSettingReader::SetIniFileName(const quarn_wstring& in_iniFileName)
{
    ReaderState& state = State();
    const ::Quarn::Support::ForkHold::Held held;
    CriticalSectionLock lock(state.m_lock);
    state.m_iniFileName = in_iniFileName;
}

void QuarnSettingReader::SetRegistryKey(const quarn_wstring& in_registryKey)
{
    ReaderState& state = State();
    const ::Quarn::Support::ForkHold::Held held;
    CriticalSectionLock lock(state.m_lock);
    state.m_registryKey = in_registryKey;
}

void QuarnSettingReader::SetModuleHandle(const void* in_moduleHandle)
{
    ReaderState& state = State();
    const ::Quarn::Support::ForkHold::Held held;
    CriticalSectionLock lock(state.m_lock);
    // Used by the next load when it looks for the INI file. Clear puts the library's own address
    // back.
    state.m_moduleHandle = in_moduleHandle;
}

const quarn_wstring& QuarnSettingReader::GetIniFileName()
{
    ReaderState& state = State();
    const ::Quarn::Support::ForkHold::Held held;
    CriticalSectionLock lock(state.m_lock);
    return state.m_iniFileName;
}

// Null takes the hook away. Platform calls this with its own mutex held, which fixes the order:
// platform mutex first, settings lock second.
void QuarnSettingReader::SetOptimizedConvertersHook(void (*in_hook)(bool))
{
    ReaderState& state = State();
    const ::Quarn::Support::ForkHold::Held held;
    CriticalSectionLock lock(state.m_lock);
    state.m_optimizedConvertersHook = in_hook;
}

void QuarnSettingReader::SetStdErrLogHook(void (*in_hook)(const std::string&))
{
    ReaderState& state = State();
    const ::Quarn::Support::ForkHold::Held held;
    CriticalSectionLock lock(state.m_lock);
    state.m_stdErrLogHook = in_hook;
}

// An unset key and a failed read both give UTF-16LE. Any other text must be exactly "UTF-8",
// "UTF-16" or "UTF-32", or the call throws.
EncodingType QuarnSettingReader::GetDriverManagerEncoding()
{
    const std::string value = ReadOrEmpty(SETTING_DRIVERMANAGERENCODING);
    if (value.empty())
    {
        LogStdErr("QuarnSettingReader::GetDriverManagerEncoding(): DriverManagerEncoding setting not loaded, using "
                  "default: UTF-16_LE.");
        return ENC_UTF16_LE;
    }
    EncodingType encoding = ENC_INVALID;
    if (MatchExactEncoding("GetDriverManagerEncoding", value, true, encoding))
    {
        return encoding;
    }
    ThrowIllegalEncoding("GetDriverManagerEncoding", value);
}

std::string QuarnSettingReader::GetAppCharEncodingName(std::string& out_source)
{
    // The environment variable wins over the setting even when it is set to the empty text.
    // out_source names the place the answer came from.
    if (const char* variable = std::getenv(APP_ANSI_ENCODING_VARIABLE))
    {
        out_source = APP_ANSI_ENCODING_VARIABLE;
        return variable;
    }
    out_source = SETTING_ANSIENCODING;
    return ReadOrEmpty(SETTING_ANSIENCODING);
}

EncodingType QuarnSettingReader::GetAppCharEncoding()
{
    std::string source;
    const std::string value = GetAppCharEncodingName(source);
    if (value.empty())
    {
        LogStdErr("QuarnSettingReader::GetAppCharEncoding(): Failed to read setting.");
        return ENC_INVALID;
    }
    EncodingType encoding = ENC_INVALID;
    // UTF-8 is not allowed in this match, so "UTF-8" goes on to the ICU lookup below along with
    // the other encoding names.
    if (MatchExactEncoding("GetAppCharEncoding", value, false, encoding))
    {
        return encoding;
    }
    try
    {
        // Only ErrorException is turned into the illegal-encoding error; other exceptions pass
        // through unchanged.
        encoding = ICUUtils::GetEncodingEnum(value);
    }
    catch (const ErrorException&)
    {
        ThrowIllegalEncoding("GetAppCharEncoding", value);
    }
    LogStdErr(std::string("QuarnSettingReader::GetAppCharEncoding(): ") + ICUUtils::GetEncoding(encoding));
    return encoding;
}

// A relative value is taken from the default directory: "/opt/x" and "msgs" give "/opt/x/msgs/".
// An absolute value ignores the default. A failed load reaches the caller, as Read is used
// directly.
std::string QuarnSettingReader::GetErrorMessagesPath(const std::string& in_defaultDirectory)
{
    const std::string value = Read(SETTING_ERRORMESSAGESPATH);
    if (value.empty())
    {
        return WithSeparator(in_defaultDirectory);
    }
    if (IsRelativePath(value))
    {
        return WithSeparator(WithSeparator(in_defaultDirectory) + value);
    }
    return WithSeparator(value);
}

std::string QuarnSettingReader::GetDriverLocale()
{
    std::string value;
    try
    {
        value = Read(SETTING_DRIVERLOCALE);
    }
    catch (...)
    {
    }
    // An unset key and a failed read both end here, so the caller gets a locale in either case.
    if (value.empty())
    {
        ReaderState& state = State();
        const ::Quarn::Support::ForkHold::Held held;
        CriticalSectionLock lock(state.m_lock);
        return state.m_defaultLocale;
    }
    return value;
}

// The getters that answer the raw text of their key.
#define QUARN_RAW_SETTING_GETTER(name, key) \
    std::string QuarnSettingReader::name() \
    {                                      \
        return Read(key);                  \
    }
// An unset key gives the empty text, and a load failure is thrown to the caller. Turning the text
// into numbers is left to the caller.
QUARN_RAW_SETTING_GETTER(GetLogLevel, SETTING_LOGLEVEL)
QUARN_RAW_SETTING_GETTER(GetLogNamespace, SETTING_LOGNAMESPACE)
QUARN_RAW_SETTING_GETTER(GetLogFileSize, SETTING_LOGFILESIZE)
QUARN_RAW_SETTING_GETTER(GetLogFileCount, SETTING_LOGFILECOUNT)
QUARN_RAW_SETTING_GETTER(GetEncryptSwapFile, SETTING_ENCRYPTSWAPFILE)
QUARN_RAW_SETTING_GETTER(GetMemoryManagerStrategy, SETTING_MEMORYMANAGERSTRATEGY)
QUARN_RAW_SETTING_GETTER(GetMemoryManagerMemoryLimit, SETTING_MEMORYMANAGERMEMORYLIMIT)
QUARN_RAW_SETTING_GETTER(GetMemoryManagerThresholdPercent, SETTING_MEMORYMANAGERTHRESHOLDPERCENT)
QUARN_RAW_SETTING_GETTER(GetMemoryManagerSwapDiskLimit, SETTING_MEMORYMANAGERSWAPDISKLIMIT)
QUARN_RAW_SETTING_GETTER(GetLogType, SETTING_LOGTYPE)
#undef QUARN_RAW_SETTING_GETTER

std::string QuarnSettingReader::GetLogPath()
{
    const std::string value = Read(SETTING_LOGPATH);
    // An unset path means the current directory, answered as "./".
    return WithSeparator(value.empty() ? std::string(".") : value);
}

bool QuarnSettingReader::GetUseLogPrefix()
{
    std::string value = Read(SETTING_USELOGPREFIX);
    for (char& c : value)
    {
        c = static_cast<char>(AsciiLowerByte(c));
    }
    // The value was lower-cased above, so "TRUE" and "1" answer true; other texts, such as "yes",
    // answer false.
    return ("true" == value) || ("1" == value);
}

bool QuarnSettingReader::GetTraceToStdErr()
{
    // Stricter than GetUseLogPrefix: exactly "1" is needed, and "true" answers false.
    return "1" == Read(SETTING_TRACETOSTDERR);
}

std::string QuarnSettingReader::GetSwapFilePath()
{
    std::string value = Read(SETTING_SWAPFILEPATH);
    if (value.empty())
    {
        std::error_code error;
        // This overload reports failure through error instead of throwing, and the current
        // directory then takes its place. A system answer of "/tmp" is returned as "/tmp/".
        const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
        value = error ? std::string(".") : temporary.string();
    }
    return WithSeparator(value);
}

bool QuarnSettingReader::GetEnableODBCHandleValidation()
{
    const std::string value = Read(SETTING_ENABLEODBCHANDLEVALIDATION);
    // The empty text is answered as false here and is not handed to Variant.
    return !value.empty() && Variant(Widen(value)).GetBoolValue();
}

} // namespace Quarn::Support
