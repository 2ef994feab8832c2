// PushedParamConverter: converts the pieces an application sends with
// SQLPutData for the current data-at-execution parameter and hands each
// converted piece to a push target (the data store executor, or the store
// of pre-converted values).  One of five kinds serves a parameter:
//   A  plain copy (binary data, or text already in the target's encoding),
//   B  text into binary, converted in chunks of whole digit pairs,
//   C  text into text of another encoding, through a stream converter,
//   D  a single piece into a type that is neither text nor binary,
//   E  a single piece of another C type into text or binary.
// Streamed kinds push every chunk as soon as it is converted, so no value is
// ever held whole; a character or a digit pair cut by the end of a piece is
// kept back and completed with the next piece.  A total that would pass
// the parameter's size is refused before the chunk that crosses it goes out.
#pragma once

#include <sql.h>

#include <map>
#include <utility>
#include <vector>

#include "ODBC/QueryManager/ParamValueConverter.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/ICU/EncodingType.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace Support
{
    class IWarningListener;
    class IWideStreamConverter;
    class SqlCData;
    class SqlCTypeMetadata;
    class SqlCTypeMetadataFactory;
    class SqlConverterFactory;
    class SqlData;
    class TypeConversionInfo;
}

namespace ODBC
{
    /// Where converted pieces go.
    class IPushTarget
    {
    public:
        virtual ~IPushTarget() = default;

        /// A converted piece of the parameter's value for the data store set;
        /// null in_value: the parameter takes its default.
        virtual void Push(quarn_uint32 in_set, quarn_uint16 in_parameter, Support::SqlData* in_value) = 0;
    };

    class PushedParamConverter
    {
    public:
        /// The default chunk limit when the data store driver names none.
        static constexpr quarn_uint32 DEFAULT_CHUNK_LIMIT = 65532;

        /// in_chunkLimit 0: the data store driver's push chunk size.
        PushedParamConverter(Support::IWarningListener* in_listener, Support::SqlConverterFactory* in_factory,
                             Support::SqlCTypeMetadataFactory* in_cFactory,
                             const Support::TypeConversionInfo* in_typeInfo, quarn_uint32 in_chunkLimit = 0);
        ~PushedParamConverter();

        PushedParamConverter(const PushedParamConverter&) = delete;
        PushedParamConverter& operator=(const PushedParamConverter&) = delete;

        /// Makes the parameter current for the data store set.  in_cMetadata:
        /// the application record's C description on the set's row;
        /// in_target: the value every piece is converted into (it must
        /// outlive the parameter's turn).  in_skip: convert and check, push nothing.
        void OnNewPushedParam(quarn_uint32 in_set, quarn_uint16 in_parameter, Support::SqlCTypeMetadata* in_cMetadata,
                              Support::SqlData& in_target, bool in_skip);

        /// One SQLPutData piece.
        void PutData(const void* in_data, SQLLEN in_length, IPushTarget& io_target);

        /// Ends the current value: a character kept back from the last piece
        /// is converted as it stands, and nothing is current any more.
        void FinishCurrentParameter(IPushTarget& io_target);

        /// 0 to 12; see the source.
        quarn_int32 GetState() const { return m_state; }
        /// Whether the current parameter received data for its current set.
        bool HasReceivedData() const;
        bool HasCurrentParameter() const { return 0 != m_parameter; }
        quarn_uint16 GetCurrentParameter() const { return m_parameter; }
        quarn_uint32 GetCurrentSet() const { return m_set; }

        ParamValueConverter& GetParamValueConverter() { return m_valueConverter; }
        /// Hands the converter and its cached converters over (the input iterator takes it).
        ParamValueConverter TakeParamValueConverter();

        /// The maximum byte length of a value of the target's type (all bits set: no limit).
        static quarn_uint64 GetMaximumSize(const Support::SqlData& in_target);

        /// Whether text in in_encoding is also valid US-ASCII-superset text.
        static bool IsAsciiCompatible(Support::EncodingType in_encoding);

    private:
        enum Kind : quarn_int32
        {
            KIND_NONE = -1,
            KIND_COPY = 0,
            KIND_TO_BINARY = 1,
            KIND_RECODE = 2,
            KIND_SINGLE = 3,
            KIND_SINGLE_TO_CHAR_OR_BINARY = 4
        };

        void ChooseKind();
        void ResetForNewValue();
        /// The rules every streamed piece follows; false when the piece is done with.
        bool StreamedPieceStart(const void* in_data, SQLLEN& io_length, Support::EncodingType in_measure,
                                IPushTarget& io_target);
        void PushValue(IPushTarget& io_target, Support::SqlData* in_value);
        /// Counts in_bytes against the maximum first: 22001 before anything goes out.
        void CheckTotal(quarn_uint64 in_bytes);
        void CopyPiece(const quarn_uint8* in_data, quarn_uint64 in_length, IPushTarget& io_target);
        void ToBinaryPiece(const quarn_uint8* in_data, quarn_uint64 in_length, IPushTarget& io_target);
        void RecodePiece(const quarn_uint8* in_data, quarn_uint64 in_length, IPushTarget& io_target);
        void RecodeAndPush(const quarn_uint8* in_data, quarn_uint64 in_length, IPushTarget& io_target);
        void ConvertToBinaryAndPush(const quarn_uint8* in_data, quarn_uint64 in_length, IPushTarget& io_target);
        void SinglePiece(const void* in_data, SQLLEN in_length, IPushTarget& io_target);
        /// 22018 for a piece of text that cannot be well formed.
        void CheckText(const quarn_uint8* in_data, quarn_uint64 in_length);
        [[noreturn]] void ThrowConcat() const;
        [[noreturn]] void ThrowPieces() const;
        Support::SqlCData& CValueHolder();

        Support::IWarningListener* m_listener;
        Support::SqlConverterFactory* m_factory;
        Support::SqlCTypeMetadataFactory* m_cFactory;
        const Support::TypeConversionInfo* m_typeInfo;
        quarn_uint32 m_chunkLimit;
        ParamValueConverter m_valueConverter;
        std::map<std::pair<Support::EncodingType, Support::EncodingType>, Support::AutoPtr<Support::IWideStreamConverter>>
            m_streamConverters;
        std::vector<Support::AutoPtr<Support::SqlCData>> m_cValues;

        // The current parameter.
        quarn_uint32 m_set = 0;
        quarn_uint16 m_parameter = 0;
        bool m_skip = false;
        Support::SqlCTypeMetadata* m_cMetadata = nullptr;
        Support::SqlData* m_target = nullptr;
        Kind m_kind = KIND_NONE;
        quarn_int32 m_state = 0;
        quarn_uint64 m_maximum = 0;
        quarn_uint64 m_total = 0;
        Support::EncodingType m_measure = Support::ENC_US_ASCII;
        Support::EncodingType m_cEncoding = Support::ENC_US_ASCII;
        Support::IWideStreamConverter* m_streamConverter = nullptr;
        // Bytes of a character or digit pair cut by the end of the last piece.
        std::vector<quarn_uint8> m_carry;
        // Text into a character column is checked piece by piece.
        bool m_checkText = false;
        WellFormedText m_textCheck;
    };
}
}
