// What the data engine frame asks of a dynamic-parameter node: to settle its
// type before the statement's executor is built, and to describe itself to
// the implementation parameter descriptor.
#pragma once

namespace Quarn
{
namespace DSI
{
    class IParameterDescriptions;
}

namespace SQLEngine
{
    class AEParameter;

    /// A parameter whose metadata is not settled settles it now.
    void SettleParameterMetadata(AEParameter* in_parameter);

    /// Writes the parameter's name (a named one only), SQL type, unsigned
    /// flag, direction, length, precision, scale and nullability into its
    /// record of the descriptions; a character or binary parameter's length
    /// is marked unbounded when the data source's columns bound none.
    void DescribeParameter(AEParameter* in_parameter, DSI::IParameterDescriptions* io_descriptions,
                           bool in_unboundedCharacterData = false);
}
}
