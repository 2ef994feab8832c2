// The option lists and product-value keys, made once on first use.
#include "Core/DSI/COTextConstants.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    using Support::quarn_wstring;

    // Hands out shared label lists and key texts as references to function-local statics. Each is
    // built when its getter is first called, which C++ makes a single, thread-safe initialization,
    // and stays valid until the program's static objects are destroyed. Callers therefore share
    // one object and need not copy it.
    const std::array<quarn_wstring, 3>& GetAuthMechanismLabels()
    {
        static const std::array<quarn_wstring, 3> s_labels = {
            quarn_wstring(u"No Authentication"), quarn_wstring(u"User Name and Password"),
            quarn_wstring(u"Cloud Secure Connection Bundle")};
        return s_labels;
    }

    const std::array<quarn_wstring, 9>& GetTunableConsistencyLabels()
    {
        // The order is part of the stored format: ConsistencyValueOfLabel maps entries 0 to 7 to
        // their own index and entry 8 to 10, so inserting or moving a label changes the meaning of
        // saved settings.
        static const std::array<quarn_wstring, 9> s_labels = {
            quarn_wstring(u"ANY"),    quarn_wstring(u"ONE"),          quarn_wstring(u"TWO"),
            quarn_wstring(u"THREE"),  quarn_wstring(u"QUORUM"),       quarn_wstring(u"ALL"),
            quarn_wstring(u"LOCAL_QUORUM"), quarn_wstring(u"EACH_QUORUM"), quarn_wstring(u"LOCAL_ONE")};
        return s_labels;
    }

    const std::array<quarn_wstring, 2>& GetLoadBalancingLabels()
    {
        static const std::array<quarn_wstring, 2> s_labels = {quarn_wstring(u"DC Aware"),
                                                              quarn_wstring(u"Round Robin")};
        return s_labels;
    }

    const std::array<quarn_wstring, 3>& GetQueryModeLabels()
    {
        static const std::array<quarn_wstring, 3> s_labels = {quarn_wstring(u"SQL"), quarn_wstring(u"CQL"),
                                                              quarn_wstring(u"SQL with CQL fallback")};
        return s_labels;
    }

    const quarn_wstring& GetEnableAsynchronousWritesKey()
    {
        static const quarn_wstring s_key(u"enable-asynchronous-writes");
        return s_key;
    }

    const quarn_wstring& GetEnableJoinsKey()
    {
        static const quarn_wstring s_key(u"enable-joins");
        return s_key;
    }

    const quarn_wstring& GetNullText()
    {
        // Default-constructed on purpose of comparison, not built from a literal as the keys above
        // are.
        static const quarn_wstring s_null;
        return s_null;
    }
}
}
