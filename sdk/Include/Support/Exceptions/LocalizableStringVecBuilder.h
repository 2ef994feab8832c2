// LocalizableStringVecBuilder: fills the parameter list of a diagnostic, one
// plain-text parameter per AddParameter.
#pragma once

#include "Support/Exceptions/LocalizableString.h"

namespace Quarn
{
namespace Support
{
    class LocalizableStringVecBuilder
    {
    public:
        explicit LocalizableStringVecBuilder(quarn_size_t in_reserve = 0);

        LocalizableStringVecBuilder& AddParameter(quarn_wstring in_parameter);
        /// Narrow text in the application char encoding.
        LocalizableStringVecBuilder& AddParameter(const quarn_string& in_parameter);
        LocalizableStringVecBuilder& AddParameter(const char* in_parameter);
        LocalizableStringVecBuilder& AddParameter(const std::u16string& in_parameter);
        /// Bytes in an encoding; in_length may be QUARN_NTS.
        LocalizableStringVecBuilder& AddParameter(
            const char* in_buffer,
            quarn_int32 in_length,
            EncodingType in_encoding);
        /// UTF-16 code units; in_length may be QUARN_NTS.
        LocalizableStringVecBuilder& AddParameter(const char16_t* in_buffer, quarn_int32 in_length = QUARN_NTS);
        /// The number as decimal text.
        LocalizableStringVecBuilder& AddParameter(quarn_uint64 in_parameter);
        /// A ready parameter, possibly a whole diagnostic.
        LocalizableStringVecBuilder& AddParameter(const LocalizableString& in_parameter);

        LocalizableStringVec& GetParameters() { return m_parameters; }

    private:
        LocalizableStringVec m_parameters;
    };
}
}

#define QRV_LOCALIZABLE_STRING_VEC1(p1) \
    (::Quarn::Support::LocalizableStringVecBuilder(1).AddParameter(p1).GetParameters())
#define QRV_LOCALIZABLE_STRING_VEC2(p1, p2) \
    (::Quarn::Support::LocalizableStringVecBuilder(2).AddParameter(p1).AddParameter(p2).GetParameters())
#define QRV_LOCALIZABLE_STRING_VEC3(p1, p2, p3)                                                     \
    (::Quarn::Support::LocalizableStringVecBuilder(3).AddParameter(p1).AddParameter(p2).AddParameter(p3) \
         .GetParameters())
