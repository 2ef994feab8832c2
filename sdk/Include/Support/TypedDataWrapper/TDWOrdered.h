// TDWOrdered: the four comparisons that follow from == and < for the value
// structures whose order is total (dates, times, timestamps). A structure
// derives from TDWOrdered<itself> and defines only == and <.
#pragma once

namespace Quarn
{
namespace Support
{
    template <typename T>
    struct TDWOrdered
    {
        friend bool operator!=(const T& in_left, const T& in_right) { return !(in_left == in_right); }
        friend bool operator<=(const T& in_left, const T& in_right) { return !(in_right < in_left); }
        friend bool operator>(const T& in_left, const T& in_right) { return in_right < in_left; }
        friend bool operator>=(const T& in_left, const T& in_right) { return !(in_left < in_right); }
    };
}
}
