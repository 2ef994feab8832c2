// The message source of the driver: lookups through the message manager,
// numbered-parameter substitution, failure logging, reload on a change of
// the message folder, and the cut of what a message quotes so that it fits
// a client's diagnostic buffer.
#include "DSI/Core/DSIMessageSource.h"

#include <algorithm>
#include <string_view>

#include "DSI/Startup/DSIDriverSingleton.h"
#include "DSI/Messages/DSIMessageManager.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/ICU/BoundedText.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/PlatformAbstraction/QuarnSettingReader.h"
#include "Support/QuarnAssert.h"

#include <cstdio>

namespace Quarn
{
namespace DSI
{
    namespace DSIMessageSourceDetail
    {
        // Turns a message key into the text a client sees. LoadMessage asks the message manager
        // for the text and its native code; the form with parameters then has PutParameters
        // replace the numbered references. A result longer than MESSAGE_ROOM has its parameters
        // shortened, with SharedMaximum choosing the length and BoundedParameter doing the cut,
        // and is put together again. A failed lookup is logged and rethrown, while a standard
        // exception during substitution falls back to the raw text. From constructor to destructor
        // the object listens for a new message folder.
        const char* const s_msgSrcNamespace = "Quarn::DSI";
        const char* const s_msgSrcClassName = "DSIMessageSource";

        quarn_string ToUtf8(const quarn_wstring& in_text)
        {
            return in_text.GetAsAnsiString(Support::ENC_UTF8);
        }

        // Gives 'a', 'b' for the parameters a and b, and an empty text for none. Quotes inside a
        // parameter are not escaped, as the result only goes to the log.
        quarn_string FormatParameterList(const std::vector<quarn_wstring>& in_parameters)
        {
            quarn_wstring joined;
            for (size_t i = 0; i < in_parameters.size(); ++i)
            {
                if (0 != i)
                {
                    joined += quarn_wstring(u", ");
                }
                joined += quarn_wstring(u"'");
                joined += in_parameters[i];
                joined += quarn_wstring(u"'");
            }
            return ToUtf8(joined);
        }

        /// The index a reference names, or -1 when its text is no number.
        quarn_int32 ReadReferenceIndex(const quarn_wstring& in_number, Support::ILogger* in_log)
        {
            try
            {
                // References count from 1 and the vector from 0, so %1% gives index 0. The text 0
                // also gives -1 and is then handled like a text that is no number.
                return Support::NumberConverter::ConvertWStringToInt32(in_number, true) - 1;
            }
            catch (const Support::ErrorException& e)
            {
                if (nullptr != in_log)
                {
                    QUARN_LOG_DEBUG(in_log, s_msgSrcNamespace, s_msgSrcClassName, "GetParameterizedMessage", "Exception: %s",
                                    e.what());
                }
                return -1;
            }
        }
    }

    using namespace DSIMessageSourceDetail;

    namespace DSIMessageSourceDetail
    {
        /// "Exception: %s" with the text of the exception being handled; a
        /// failure while writing it is swallowed.
        void LogCurrentException(Support::ILogger* in_log)
        {
            // Call this only from within a catch block, because it reads the exception in flight.
            // Swallowing a second failure here lets the caller's plain throw still pass on the
            // first one.
            try
            {
                QUARN_LOG_ERROR(in_log, s_msgSrcNamespace, s_msgSrcClassName, "LoadMessage", "Exception: %s",
                                Support::ErrorException::GetCurrentExceptionAsErrorException().what());
            }
            catch (...)
            {
                QUARN_TRACE_THROW("Exception thrown during EXCEPTION_LOG_SWALLOW_EXCEPTIONS.");
            }
        }
    }

    DSIMessageSource::DSIMessageSource(bool in_useVendorPrefix) :
        m_messageManager(Support::MakeAutoPtr<DSIMessageManager>(in_useVendorPrefix))
    {
        m_messageManager->SetVendorName(quarn_wstring(u"Quarn"));
        // Registration comes last, when the manager exists, because a change notice uses it at
        // once.
        Support::QuarnSettingReader::RegisterListener(this, Support::QuarnSettingReader::SETTING_ERRORMESSAGESPATH);
    }

    DSIMessageSource::~DSIMessageSource()
    {
        // The body runs before the members are destroyed, so the manager is still alive until no
        // more notices can be meant for this object.
        Support::QuarnSettingReader::UnregisterListener(this, Support::QuarnSettingReader::SETTING_ERRORMESSAGESPATH);
    }

    void DSIMessageSource::RegisterMessages(const quarn_string& in_fileName, quarn_int32 in_componentId)
    {
        m_messageManager->RegisterMessages(quarn_wstring(in_fileName), { in_componentId });
    }

    void DSIMessageSource::SetVendorName(const quarn_wstring& in_vendorName)
    {
        m_messageManager->SetVendorName(in_vendorName);
    }

    quarn_int32 DSIMessageSource::GetNativeErrorCode(const quarn_wstring& in_messageKey, quarn_int32 in_componentId)
    {
        quarn_wstring text;
        // Stays -1 if the manager sets no code. The text found along with the code is dropped, and
        // an exception from the lookup goes to the caller.
        quarn_int32 nativeErrorCode = -1;
        m_messageManager->GetErrorMessage("en-US", in_messageKey, in_componentId, text, nativeErrorCode);
        return nativeErrorCode;
    }

    quarn_wstring DSIMessageSource::LoadMessage(const quarn_string& in_locale, const quarn_wstring& in_messageKey,
                                                quarn_int32 in_componentId,
                                                const std::vector<quarn_wstring>& in_parameters,
                                                quarn_int32& out_nativeErrorCode)
    {
        quarn_wstring text;
        try
        {
            m_messageManager->GetErrorMessage(in_locale, in_messageKey, in_componentId, text, out_nativeErrorCode,
                                              &in_parameters);
        }
        catch (...)
        {
            // There may be no driver log; the exception is then rethrown without a trace of the
            // key.
            if (Support::ILogger* log = DSIDriverSingleton::GetDriverLog())
            {
                LogCurrentException(log);
                QUARN_LOG_ERROR(log, s_msgSrcNamespace, s_msgSrcClassName, "LoadMessage",
                                "Error occurred while attempting to load message with key '%s' and arguments [%s] "
                                "for locale '%s' in component %d.",
                                ToUtf8(in_messageKey).c_str(), FormatParameterList(in_parameters).c_str(),
                                in_locale.c_str(), in_componentId);
            }
            // Rethrows the original exception with its type intact; the logging above does not
            // replace it.
            throw;
        }
        // With a code of -1 the text goes back as the manager gave it, with no references replaced
        // and no cut to MESSAGE_ROOM.
        if (-1 == out_nativeErrorCode)
        {
            return text;
        }
        return GetParameterizedMessage(text, in_parameters, DSIDriverSingleton::GetDriverLog());
    }

    quarn_wstring DSIMessageSource::LoadMessage(const quarn_string& in_locale, const quarn_wstring& in_messageKey,
                                                quarn_int32 in_componentId, quarn_int32& out_nativeErrorCode)
    {
        quarn_wstring text;
        try
        {
            m_messageManager->GetErrorMessage(in_locale, in_messageKey, in_componentId, text, out_nativeErrorCode);
        }
        catch (...)
        {
            if (Support::ILogger* log = DSIDriverSingleton::GetDriverLog())
            {
                LogCurrentException(log);
                QUARN_LOG_ERROR(log, s_msgSrcNamespace, s_msgSrcClassName, "LoadMessage",
                                "Error occurred while attempting to load message with key '%s' for locale '%s' in "
                                "component %d.",
                                ToUtf8(in_messageKey).c_str(), in_locale.c_str(), in_componentId);
            }
            throw;
        }
        // No parameters were given, so references such as %1% stay in the text and its length is
        // not limited.
        return text;
    }

    void DSIMessageSource::OnSettingChanged(const std::string& in_key, const std::string& in_oldValue,
                                            const std::string& in_newValue)
    {
        // The constructor registers for this one key, so another key here means a mistake in the
        // registration.
        QUARN_ASSERT(Support::QuarnSettingReader::SETTING_ERRORMESSAGESPATH == in_key);
        QUARN_ASSERT(in_oldValue != in_newValue);
        m_messageManager->Reload();
    }

    namespace DSIMessageSourceDetail
    {
        /// What a quoted value or name keeps at the least, and what a run of
        /// it without spaces keeps when the words around it are kept.
        const quarn_int32 MIN_QUOTED_LENGTH = 16;

        // Only these four units end a run; other Unicode spaces count as part of the value.
        bool IsSpace(char16_t in_unit)
        {
            return (u' ' == in_unit) || (u'\t' == in_unit) || (u'\n' == in_unit) || (u'\r' == in_unit);
        }

        // Marks that may follow a quoted value. BoundedParameter keeps them after the cut, so that
        // an opened quote or bracket is still closed.
        bool IsClosing(char16_t in_unit)
        {
            return std::u16string_view(u")]}'\"`.,;:!?").find(in_unit) != std::u16string_view::npos;
        }

        bool EndsWithMark(const char16_t* in_units, quarn_int32 in_length)
        {
            // The length is tested first, so that nothing before the start of the run is read.
            return (in_length >= 3) && (std::u16string_view(in_units + in_length - 3, 3) == u"...");
        }

        /// A parameter within in_maximum (units and narrow bytes). A long run
        /// without spaces is a value or a name the text quotes (a node's
        /// error quotes them among its own words): the longest runs are cut
        /// first, so that the words around them stay; only a text still too
        /// long is cut at its end.
        quarn_wstring BoundedParameter(const quarn_wstring& in_parameter, quarn_int32 in_maximum)
        {
            using Support::TextMeasure;
            quarn_wstring text = in_parameter;
            // Each pass shortens one run and measures the text again. A pass that cannot shorten
            // its run leaves the loop, which is what guarantees an end.
            for (quarn_int32 shown = Support::GetShownLength(text); shown > in_maximum;
                 shown = Support::GetShownLength(text))
            {
                const char16_t* units = text.GetConstBuffer();
                const quarn_int32 length = text.GetLength();
                quarn_int32 start = 0;
                quarn_int32 longest = 0;
                for (quarn_int32 at = 0; at < length;)
                {
                    quarn_int32 end = at;
                    while ((end < length) && !IsSpace(units[end]))
                    {
                        ++end;
                    }
                    // The first of equally long runs wins. Two spaces in a row give an empty run,
                    // which is never longer than the best so far. In "aa bbbb cc" the result is
                    // start 3, longest 4.
                    if (end - at > longest)
                    {
                        start = at;
                        longest = end - at;
                    }
                    at = end + 1;
                }
                // What closes the run (a bracket, a quote, a stop) stays after
                // the cut; the mark of an earlier cut is cut with the run, so
                // that the new mark stands in its place.
                quarn_int32 cut = longest;
                // For name...' the quote is stepped over, taking cut from 8 to 7; the dots are
                // closing marks too, but together they are the mark of an earlier cut, so the loop
                // stops there.
                while ((cut > 0) && IsClosing(units[start + cut - 1]) && !EndsWithMark(units + start, cut))
                {
                    --cut;
                }
                // A run this short keeps its full length; what is still too long is left to the
                // cut at the end of the text.
                if (cut <= MIN_QUOTED_LENGTH)
                {
                    break;
                }
                const quarn_wstring run = text.Substr(start, cut);
                // Takes the whole excess from this run if it can. With 300 shown, a maximum of 200
                // and a run of 150 the target is 50; a run of 60 would go down to 16, and the next
                // pass looks for another run.
                const quarn_int32 target =
                    std::max(MIN_QUOTED_LENGTH, Support::GetShownLength(run) - (shown - in_maximum));
                const quarn_wstring kept = Support::BoundedText(run, target, TextMeasure::WIDE_AND_NARROW);
                // Nothing was gained, and another pass would find the same run again and never
                // finish.
                if (kept.GetLength() >= cut)
                {
                    break;
                }
                text = text.Substr(0, start) + kept + text.Substr(start + cut);
            }
            return Support::BoundedText(text, in_maximum, TextMeasure::WIDE_AND_NARROW);
        }

        /// The largest length each parameter may keep so that the message
        /// loses in_excess: the longest parameters are cut to one length, the
        /// shorter ones kept whole.
        quarn_int32 SharedMaximum(const std::vector<quarn_int32>& in_lengths, const std::vector<quarn_int32>& in_uses,
                                  quarn_int32 in_excess)
        {
            // The length the message loses at a given maximum, counting a parameter once for each
            // place it is used. Lengths 100 and 40 used 1 and 2 times lose 70 + 20 = 90 at a
            // maximum of 30. The sum is 64 bits wide because lengths are multiplied by uses.
            const auto cutBelow = [&](quarn_int32 in_maximum) {
                quarn_int64 cut = 0;
                for (size_t i = 0; i < in_lengths.size(); ++i)
                {
                    cut += static_cast<quarn_int64>(in_uses[i]) * std::max(0, in_lengths[i] - in_maximum);
                }
                return cut;
            };
            quarn_int32 low = MIN_QUOTED_LENGTH;
            // Needs at least one length; GetParameterizedMessage returns before this when there
            // are no parameters.
            quarn_int32 high = *std::max_element(in_lengths.begin(), in_lengths.end());
            // Even the shortest allowed parameters do not save enough, so the remainder is left to
            // the final cut of the whole message.
            if (cutBelow(low) < in_excess)
            {
                return low;
            }
            // cutBelow(low) >= in_excess; the largest such maximum.
            while (high - low > 1)
            {
                // Keeps cutBelow(low) at or above the excess and cutBelow(high) below it. For
                // lengths 100 and 40, used once each, and an excess of 50, low ends at 50: the
                // first loses 50 and the second stays whole.
                const quarn_int32 middle = low + (high - low) / 2;
                if (cutBelow(middle) >= in_excess)
                {
                    low = middle;
                }
                else
                {
                    high = middle;
                }
            }
            return low;
        }
    }

    quarn_wstring DSIMessageSource::GetParameterizedMessage(const quarn_wstring& in_text,
                                                            const std::vector<quarn_wstring>& in_parameters,
                                                            Support::ILogger* in_log)
    {
        try
        {
            std::vector<quarn_int32> uses(in_parameters.size(), 0);
            // Only this first pass gets the log and the counts. It runs on the full parameters,
            // and the counts it collects hold for all later rounds, since the text and its
            // references do not change.
            quarn_wstring message = PutParameters(in_text, in_parameters, in_log, &uses);
            quarn_int32 shown = Support::GetShownLength(message);
            // A text without parameters is returned at any length, as there is nothing quoted to
            // shorten.
            if ((shown <= MESSAGE_ROOM) || in_parameters.empty())
            {
                return message;
            }
            // The message's own words stay; what it quotes is cut, the
            // longest first, until it fits (a cut counts units and narrow
            // bytes only roughly, so a few rounds may be needed).
            std::vector<quarn_wstring> parameters = in_parameters;
            for (int round = 0; (round < 4) && (shown > MESSAGE_ROOM); ++round)
            {
                std::vector<quarn_int32> lengths;
                for (const quarn_wstring& parameter : parameters)
                {
                    // Measured anew in each round, because the parameters keep the cuts of the
                    // round before.
                    lengths.push_back(Support::GetShownLength(parameter));
                }
                const quarn_int32 maximum = SharedMaximum(lengths, uses, shown - MESSAGE_ROOM);
                for (size_t i = 0; i < parameters.size(); ++i)
                {
                    // Cutting a parameter the text never uses would not shorten the message.
                    if ((0 != uses[i]) && (lengths[i] > maximum))
                    {
                        parameters[i] = BoundedParameter(parameters[i], maximum);
                    }
                }
                // Passing no log keeps the warnings about references from being repeated in each
                // round.
                message = PutParameters(in_text, parameters, nullptr, nullptr);
                shown = Support::GetShownLength(message);
            }
            // The last resort when the rounds did not suffice, for example because the message's
            // own words are too long: the end of the message is cut.
            return Support::BoundedText(message, MESSAGE_ROOM, Support::TextMeasure::WIDE_AND_NARROW);
        }
        catch (const std::exception& e)
        {
            if (nullptr != in_log)
            {
                QUARN_LOG_ERROR(in_log, s_msgSrcNamespace, s_msgSrcClassName, "GetParameterizedMessage",
                                "Exception occurred while generating the parameterized error message for error "
                                "message \"%s\" with arguments [%s].",
                                ToUtf8(in_text).c_str(), FormatParameterList(in_parameters).c_str());
            }
            // A failure here must not hide the error being reported, so the text goes out with its
            // references unreplaced.
            return in_text;
        }
    }

    quarn_wstring DSIMessageSource::PutParameters(const quarn_wstring& in_text,
                                                  const std::vector<quarn_wstring>& in_parameters,
                                                  Support::ILogger* in_log, std::vector<quarn_int32>* out_uses)
    {
        const quarn_wstring delimiter(u"%");
        // The text up to the first closing bracket, such as "[A] (1234)", identifies the message
        // in the warnings below. Without a bracket the tag stays empty.
        const quarn_int32 tagEnd = in_text.Find(quarn_wstring(u")"));
        quarn_string tag;
        if (tagEnd >= 0)
        {
            in_text.Substr(0, tagEnd + 1).GetAsAnsiStringInAppEncoding(tag);
        }
        const quarn_int32 count = static_cast<quarn_int32>(in_parameters.size());
        std::vector<bool> used(in_parameters.size(), false);
        quarn_wstring result(u"");
        quarn_int32 position = 0;
        while (-1 != position)
        {
            const quarn_int32 opening = in_text.Find(delimiter, position);
            const quarn_int32 closing = (opening < 0) ? -1 : in_text.Find(delimiter, opening + 1);
            // A reference needs two delimiters. With fewer left, the rest is plain text, a single
            // percent sign included, and this is where the loop ends.
            if ((opening < 0) || (closing < 0))
            {
                result += in_text.Substr(position);
                break;
            }
            const quarn_int32 index =
                ReadReferenceIndex(in_text.Substr(opening + 1, closing - opening - 1), in_log);
            if ((index >= 0) && (index < count))
            {
                result += in_text.Substr(position, opening - position);
                result += in_parameters[index];
                // A repeated reference is still replaced; the warning only points at the message
                // text.
                if (used[index] && (nullptr != in_log))
                {
                    QUARN_LOG_WARNING(in_log, s_msgSrcNamespace, s_msgSrcClassName, "GetParameterizedMessage",
                                      "The parameter with index = %i has been used multiple times in error "
                                      "                            message %s\n.",
                                      index, tag.c_str());
                }
                used[index] = true;
                if (nullptr != out_uses)
                {
                    // The caller's vector must already have an entry for each parameter, as it is
                    // not resized here.
                    ++(*out_uses)[index];
                }
                position = closing + 1;
            }
            else if (-1 == index)
            {
                // The closing delimiter is not consumed, since it may open the next reference. In
                // "50% of %1%" the pair at 2 and 7 encloses " of ", so "50% of " is copied and the
                // search goes on at 7, where %1% is found.
                result += in_text.Substr(position, closing - position);
                position = closing;
            }
            else
            {
                // A number with no matching parameter stays visible in the text with both
                // delimiters, for example %5% when two parameters were given.
                result += in_text.Substr(position, closing + 1 - position);
                position = closing + 1;
                if (nullptr != in_log)
                {
                    QUARN_LOG_WARNING(in_log, s_msgSrcNamespace, s_msgSrcClassName, "GetParameterizedMessage",
                                      "The parameter with index = %i is out of range in error message %s\n.",
                                      index, tag.c_str());
                }
            }
        }
        if (nullptr != in_log)
        {
            for (quarn_int32 i = 0; i < count; ++i)
            {
                if (!used[i])
                {
                    QUARN_LOG_WARNING(in_log, s_msgSrcNamespace, s_msgSrcClassName, "GetParameterizedMessage",
                                      "The parameter with index = %i has not been used in error message %s\n.", i,
                                      tag.c_str());
                }
            }
        }
        return result;
    }

    quarn_wstring IMessageSource::WithoutMessagePrefix(const quarn_wstring& in_text, quarn_int32 in_nativeErrorCode)
    {
        // The space after the bracket belongs to the searched text, so it is removed together with
        // the code.
        const quarn_wstring code = quarn_wstring(u"(") + Support::NumberConverter::ConvertInt32ToWString(in_nativeErrorCode) +
                                   quarn_wstring(u") ");
        const quarn_int32 at = in_text.Find(code);
        // The code counts as a prefix only at the very start or in a text that opens with a
        // bracketed name. With code 1234, "[A][B] (1234) Bad name" becomes "Bad name", while
        // "Failed (1234) again" is returned unchanged.
        if ((at < 0) || ((0 != at) && !in_text.StartsWith(quarn_wstring(u"["))))
        {
            return in_text;
        }
        return in_text.Substr(at + code.GetLength());
    }
}
}
