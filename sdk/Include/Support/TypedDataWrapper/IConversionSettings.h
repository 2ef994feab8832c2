// IConversionSettings: the five switches that text conversions read.
//
// The driver object answers them for the process-wide factories and each
// connection for its own, so a connection's text forms follow its own
// properties. Type descriptions reach them through their factory.
#pragma once

namespace Quarn
{
namespace Support
{
    class IConversionSettings
    {
    public:
        virtual ~IConversionSettings() {}

        /// Keep the 0 before the point of a number whose digits are all fractional.
        virtual bool KeepNumStringLeadingZero() = 0;

        /// Drop trailing zeros of numeric text.
        virtual bool TruncateNumStringZero() = 0;

        /// Pad the leading interval field with zeros to its leading precision.
        virtual bool PadLeadingIntervalField() = 0;

        /// Keep trailing zeros of the fractional seconds of timestamp text.
        virtual bool KeepTimestampStringFractionZero() = 0;

        /// Keep trailing zeros of the fractional seconds of time text.
        virtual bool KeepTimeStringFractionZero() = 0;
    };
}
}
