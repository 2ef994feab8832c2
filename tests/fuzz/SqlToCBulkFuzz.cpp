// The column-at-a-time SQL-to-C converters against the value-at-a-time ones
// over drawn input: the first two bytes draw the pair, the third the room of
// a text target, the fourth the layout and the strides, and the rest the rows
// (a length byte, 0xFF for NULL, then the value's bytes).  Every element,
// length word and row result must agree; a difference ends the process.
#include "FuzzSupport.h"

#include "Support/IWarningListener.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/TypedDataWrapper/BulkSourceBlock.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlApproxNumericToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlBinaryToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlBitToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlCharToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlCharToDateTimeFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlCharToIntervalFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlIntegerToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlNumericToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCTable.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlToCBulkConverter.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
using namespace Quarn::Support;

class NullWarnings : public IWarningListener
{
public:
    void Post(const PostedDiagnostic&) override {}
};

/// The key and state of a posted result, "" for none.
std::string Describe(const ConversionResult* in_result)
{
    if (nullptr == in_result)
    {
        return std::string();
    }
    return in_result->GetMessageKey().GetAsAnsiString(ENC_UTF8) + "/" +
           std::to_string(static_cast<int>(in_result->GetConversionState()));
}

class RowListener : public SqlToCBulkConversionListener
{
public:
    explicit RowListener(quarn_signed_native* in_row) : SqlToCBulkConversionListener(0, in_row, &m_sink) {}
    void Post(const ConversionResult& in_result) override { m_posted[*GetCurrentRowPointer()] = Describe(&in_result); }
    std::map<quarn_signed_native, std::string> m_posted;

private:
    NullWarnings m_sink;
};

/// The value size of a fixed-size source id; 0 for the variable ones.
constexpr quarn_size_t FixedSourceSize(int in_sqlType)
{
    switch (in_sqlType)
    {
        case TDW_SQL_BIT:
        case TDW_SQL_STINYINT:
        case TDW_SQL_UTINYINT:
            return 1;
        case TDW_SQL_SSMALLINT:
        case TDW_SQL_USMALLINT:
            return 2;
        case TDW_SQL_SINTEGER:
        case TDW_SQL_UINTEGER:
        case TDW_SQL_REAL:
            return 4;
        case TDW_SQL_SBIGINT:
        case TDW_SQL_UBIGINT:
        case TDW_SQL_FLOAT:
            return 8;
        default:
            return 0;
    }
}

struct Input
{
    quarn_int32 m_room;
    bool m_pairs;
    bool m_rowWise;
    std::vector<std::optional<std::string>> m_values;
};

template <int S, int C>
void Run(const Input& in_input)
{
    static SqlTypeMetadataFactory s_sqlFactory(ENC_UTF8, ENC_UTF16_LE);
    static SqlCTypeMetadataFactory s_cFactory;
    static SqlDataFactory s_dataFactory;
    static std::array<SqlToCConverterCreator, TDW_TYPE_COUNT * TDW_TYPE_COUNT> s_table = [] {
        std::array<SqlToCConverterCreator, TDW_TYPE_COUNT * TDW_TYPE_COUNT> table{};
        InitSqlToCTable(nullptr, table.data());
        return table;
    }();
    const bool isUnsigned = (TDW_SQL_UTINYINT == S) || (TDW_SQL_USMALLINT == S) || (TDW_SQL_UINTEGER == S) ||
                            (TDW_SQL_UBIGINT == S);
    std::unique_ptr<SqlTypeMetadata> sourceMeta(
        s_sqlFactory.CreateNewSqlTypeMetadata(TypeConversionInfo::GetODBCTypeForTDWType(static_cast<TDWType>(S)),
                                              isUnsigned));
    SqlCData target(&s_cFactory, TypeConversionInfo::GetODBCTypeForTDWType(static_cast<TDWType>(C)));
    SqlCTypeMetadata& targetMeta = *target.GetMetadata();
    const bool text = (TDW_C_CHAR == C) || (TDW_C_WCHAR == C) || (TDW_C_BINARY == C);
    if (text)
    {
        targetMeta.SetOctetLength(static_cast<quarn_uint32>(in_input.m_room));
    }
    const quarn_int32 room = text ? in_input.m_room : SqlToCDetail::GetTargetCapacity(targetMeta);

    AutoPtr<ISqlToCConverter> perValue;
    s_table[static_cast<size_t>(S * TDW_TYPE_COUNT + C)](perValue, sourceMeta.get(), &targetMeta, nullptr);
    AutoPtr<ISqlToCBulkConverter> bulk;
    if constexpr ((S <= TDW_SQL_WLONGVARCHAR) && ((TDW_C_CHAR == C) || (TDW_C_WCHAR == C)))
    {
        bulk = VisitCharToCharFunctor(sourceMeta->GetEncoding(), targetMeta.GetEncoding(), [&](auto in_functor) {
            using F = typename decltype(in_functor)::type;
            return AutoPtr<ISqlToCBulkConverter>(new SqlToCBulkConverter<F>(*sourceMeta, targetMeta, nullptr));
        });
    }
    else
    {
        bulk = AutoPtr<ISqlToCBulkConverter>(
            new SqlToCBulkConverter<SqlToCFunctor<S, C>>(*sourceMeta, targetMeta, nullptr));
    }

    // Row by row; a value whose routine throws is left out of the block.
    const size_t element = static_cast<size_t>(room);
    std::vector<std::optional<std::string>> values;
    std::vector<std::string> elements;
    std::vector<SQLLEN> lengths;
    std::vector<std::string> posted;
    for (const auto& value : in_input.m_values)
    {
        std::unique_ptr<SqlData> source(s_dataFactory.CreateNewSqlData(sourceMeta.get()).Detach());
        std::string bytes(element, '\xA5');
        target.SetDataPointer(bytes.data());
        target.SetBufferValid(true);
        SQLLEN length = SQL_NULL_DATA;
        std::string result;
        if (value)
        {
            source->SetNull(false);
            source->SetLength(static_cast<quarn_uint32>(value->size()));
            std::memcpy(source->GetBuffer(), value->data(), value->size());
            try
            {
                std::unique_ptr<ConversionResult> outcome = perValue->Convert(*source, target);
                result = Describe(outcome.get());
                length = (target.GetConvertedLength() < 0) ? SQLLEN{ SQL_NO_TOTAL } : target.GetConvertedLength();
            }
            catch (const ErrorException&)
            {
                continue;
            }
        }
        else
        {
            source->SetNull(true);
        }
        values.push_back(value);
        elements.push_back(bytes);
        lengths.push_back(length);
        posted.push_back(result);
    }

    const size_t count = values.size();
    const size_t slot = 40;
    std::string data(count * slot + 1, '\0');
    std::vector<quarn_int32> sourceLengths(count);
    std::vector<BulkSourcePair> pairs(count);
    for (size_t i = 0; i < count; ++i)
    {
        sourceLengths[i] = values[i] ? static_cast<quarn_int32>(values[i]->size()) : BULK_NULL_LENGTH;
        if (values[i])
        {
            std::memcpy(&data[i * slot], values[i]->data(), values[i]->size());
        }
        pairs[i] = { &data[i * slot], sourceLengths[i] };
    }
    const BulkStridedSourceBlock strided{ { BULK_LAYOUT_STRIDED, static_cast<quarn_uint32>(count) }, data.data(),
                                          slot, sourceLengths.data(), sizeof(quarn_int32) };
    const BulkPairsSourceBlock pairBlock{ { BULK_LAYOUT_PAIRS, static_cast<quarn_uint32>(count) }, pairs.data() };
    const BulkSourceBlock& block = in_input.m_pairs ? static_cast<const BulkSourceBlock&>(pairBlock)
                                                    : static_cast<const BulkSourceBlock&>(strided);
    const size_t record = element + sizeof(SQLLEN) + (in_input.m_rowWise ? 7 : 0);
    std::vector<char> targets(count * record + 1, '\xA5');
    std::vector<char> words(count * record + sizeof(SQLLEN));
    const size_t targetStride = in_input.m_rowWise ? record : element;
    const size_t wordStride = in_input.m_rowWise ? record : sizeof(SQLLEN);
    quarn_signed_native row = 1;
    RowListener listener(&row);
    bulk->Convert(block, targets.data(), room, targetStride, reinterpret_cast<SQLLEN*>(words.data()), wordStride,
                  &listener);
    for (size_t i = 0; i < count; ++i)
    {
        SQLLEN word;
        std::memcpy(&word, &words[i * wordStride], sizeof(word));
        const auto found = listener.m_posted.find(static_cast<quarn_signed_native>(i + 1));
        const std::string result = (listener.m_posted.end() == found) ? std::string() : found->second;
        if ((word != lengths[i]) || (result != posted[i]) ||
            (0 != std::memcmp(&targets[i * targetStride], elements[i].data(), element)))
        {
            std::abort();
        }
    }
    QuarnFuzz::NoteParsed();
}

using Runner = void (*)(const Input&);

template <int S, int C>
Runner RunnerOf()
{
    if constexpr (IsSqlToCBulkPair(S, C) && ((FixedSourceSize(S) > 0) || (S <= TDW_SQL_LONGVARBINARY)))
    {
        return &Run<S, C>;
    }
    else
    {
        return nullptr;
    }
}

template <int S, int... C>
void PutRow(std::array<Runner, 22 * 35>& io_runners, std::integer_sequence<int, C...>)
{
    ((io_runners[static_cast<size_t>((S - TDW_SQL_CHAR) * 35 + C)] = RunnerOf<S, C>()), ...);
}

template <int... S>
std::array<Runner, 22 * 35> MakeRunners(std::integer_sequence<int, S...>)
{
    std::array<Runner, 22 * 35> runners{};
    (PutRow<TDW_SQL_CHAR + S>(runners, std::make_integer_sequence<int, 35>()), ...);
    return runners;
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    QuarnFuzz::InitializeProcess();
    static const bool s_platform = [] {
        Quarn::Support::Platform::InitializePlatform(false, Quarn::Support::DriverType::DRIVER);
        return true;
    }();
    static_cast<void>(s_platform);
    static const std::array<Runner, 22 * 35> s_runners = MakeRunners(std::make_integer_sequence<int, 22>());
    if (in_size < 4)
    {
        return 0;
    }
    const size_t drawn = (in_data[0] * 256u + in_data[1]) % s_runners.size();
    const Runner runner = s_runners[drawn];
    if (nullptr == runner)
    {
        return 0;
    }
    Input input{ static_cast<quarn_int32>(in_data[2] % 72), 0 != (in_data[3] & 1), 0 != (in_data[3] & 2), {} };
    // NUMERIC and DECIMAL sources are structures, never drawn; a fixed-size
    // source takes its value size from the drawn bytes.
    const size_t fixed = FixedSourceSize(TDW_SQL_CHAR + static_cast<int>(drawn / 35));
    size_t at = 4;
    while ((at < in_size) && (input.m_values.size() < 16))
    {
        const std::uint8_t length = in_data[at++];
        if (0xFF == length)
        {
            input.m_values.emplace_back(std::nullopt);
            continue;
        }
        const size_t wanted = (fixed > 0) ? fixed : (length % 33u);
        std::string value(reinterpret_cast<const char*>(in_data + at), std::min(wanted, in_size - at));
        at += value.size();
        value.resize((fixed > 0) ? fixed : value.size(), '\0');
        input.m_values.emplace_back(std::move(value));
    }
    runner(input);
    return 0;
}
