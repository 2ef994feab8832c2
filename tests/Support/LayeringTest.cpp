// The arrows of the architecture point down only: no file of a layer
// includes a header of a layer above it (Support knows nothing of DSI, DSI
// nothing of ODBC or the SQL engine, the SDK nothing of the driver support
// library or the driver).  The test reads every source and header of the
// tree and resolves each quoted include the way the build does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace QuarnLayeringTest
{
    namespace fs = std::filesystem;

    /// The layers, each with the folders its own files lie in and the
    /// layers it may include.
    struct Layer
    {
        std::string m_name;
        std::vector<std::string> m_folders;
        std::set<std::string> m_mayInclude;
    };

    const std::vector<Layer>& Layers()
    {
        static const std::vector<Layer> s_layers = {
            {"tools", {"qrv-tools/source"}, {"tools"}},
            {"Support", {"sdk/Source/Support", "sdk/Include/Support"}, {"tools", "Support"}},
            {"DSI", {"sdk/Source/DSI", "sdk/Include/DSI"}, {"tools", "Support", "DSI"}},
            {"ODBC", {"sdk/Source/ODBC", "sdk/Include/ODBC"}, {"tools", "Support", "DSI", "ODBC"}},
            {"SQLEngine", {"sdk/Source/SQLEngine", "sdk/Include/SQLEngine"}, {"tools", "Support", "DSI", "SQLEngine"}},
            {"DriverSupport", {"driver-support/Source"}, {"tools", "Support", "DSI", "ODBC", "DriverSupport"}},
            {"Driver", {"driver/Source"}, {"tools", "Support", "DSI", "ODBC", "SQLEngine", "DriverSupport", "Driver"}},
        };
        return s_layers;
    }

    /// The layer a path of the tree (relative, with "/") belongs to.
    std::optional<std::string> LayerOf(const std::string& in_relative)
    {
        for (const Layer& layer : Layers())
        {
            for (const std::string& folder : layer.m_folders)
            {
                if (0 == in_relative.rfind(folder + "/", 0))
                {
                    return layer.m_name;
                }
            }
        }
        return std::nullopt;
    }

    /// Where an include of a file resolves: beside the file, in its layer's
    /// private folder, in the public headers, in the tools, then in the
    /// driver support library's and the driver's folders (their include roots).
    std::optional<std::string> Resolve(const fs::path& in_root, const std::string& in_file, const std::string& in_include)
    {
        std::vector<std::string> candidates;
        candidates.push_back((fs::path(in_file).parent_path() / in_include).lexically_normal().generic_string());
        const std::optional<std::string> own = LayerOf(in_file);
        for (const Layer& layer : Layers())
        {
            if (own && (layer.m_name == *own))
            {
                candidates.push_back(layer.m_folders.front() + "/" + in_include);
            }
        }
        candidates.push_back("sdk/Include/" + in_include);
        candidates.push_back("qrv-tools/source/" + in_include);
        candidates.push_back("driver-support/Source/" + in_include);
        candidates.push_back("driver/Source/" + in_include);
        for (const std::string& candidate : candidates)
        {
            if (fs::is_regular_file(in_root / candidate))
            {
                return candidate;
            }
        }
        return std::nullopt;
    }

    /// "file: includes X (layer L)" for every include that points up.
    std::vector<std::string> UpwardIncludes(const fs::path& in_root)
    {
        static const std::regex s_include("^\\s*#\\s*include\\s*\"([^\"]+)\"");
        std::vector<std::string> faults;
        for (const Layer& layer : Layers())
        {
            for (const std::string& folder : layer.m_folders)
            {
                if (!fs::is_directory(in_root / folder))
                {
                    continue;
                }
                for (const auto& entry : fs::recursive_directory_iterator(in_root / folder))
                {
                    const std::string extension = entry.path().extension().string();
                    if (!entry.is_regular_file() ||
                        ((".h" != extension) && (".cpp" != extension) && (".c" != extension) && (".y" != extension)))
                    {
                        continue;
                    }
                    const std::string file = fs::relative(entry.path(), in_root).generic_string();
                    std::ifstream stream(entry.path());
                    std::string line;
                    std::smatch match;
                    while (std::getline(stream, line))
                    {
                        if (!std::regex_search(line, match, s_include))
                        {
                            continue;
                        }
                        const std::optional<std::string> target = Resolve(in_root, file, match[1].str());
                        const std::optional<std::string> targetLayer = target ? LayerOf(*target) : std::nullopt;
                        if (targetLayer && (0 == layer.m_mayInclude.count(*targetLayer)))
                        {
                            faults.push_back(file + ": includes \"" + match[1].str() + "\" (" + *targetLayer + ")");
                        }
                    }
                }
            }
        }
        return faults;
    }

    void WriteFile(const fs::path& in_path, const std::string& in_text)
    {
        fs::create_directories(in_path.parent_path());
        std::ofstream(in_path) << in_text;
    }
}

using namespace QuarnLayeringTest;

TEST(LayeringTest, NoLayerIncludesALayerAboveIt)
{
    const std::vector<std::string> faults = UpwardIncludes(QUARN_SOURCE_ROOT);
    std::string report;
    for (const std::string& fault : faults)
    {
        report += fault + "\n";
    }
    EXPECT_TRUE(faults.empty()) << report;
}

// The check itself, on a small tree: each upward arrow is found, the
// downward ones and the layer's own headers are not.
TEST(LayeringTest, TheCheckFindsEveryUpwardArrow)
{
    const fs::path root = fs::temp_directory_path() / ("quarn-layering-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(root);
    WriteFile(root / "sdk/Include/Support/Low.h", "");
    WriteFile(root / "sdk/Include/DSI/Mid.h", "#include \"Support/Low.h\"\n");
    WriteFile(root / "sdk/Include/ODBC/High.h", "");
    WriteFile(root / "sdk/Include/SQLEngine/Engine.h", "");
    WriteFile(root / "driver-support/Source/Core/Base.h", "");
    WriteFile(root / "driver/Source/Core/Top.h", "");
    WriteFile(root / "sdk/Source/Support/Area/Own.h", "");
    WriteFile(root / "sdk/Source/Support/Area/A.cpp",
              "#include \"Own.h\"\n#include \"Area/Own.h\"\n#include \"Support/Low.h\"\n#include \"DSI/Mid.h\"\n");
    WriteFile(root / "sdk/Source/DSI/B.cpp",
              "#include \"Support/Low.h\"\n  #  include \"ODBC/High.h\"\n#include \"SQLEngine/Engine.h\"\n");
    WriteFile(root / "sdk/Source/SQLEngine/C.cpp", "#include \"DSI/Mid.h\"\n#include \"Core/Top.h\"\n");
    WriteFile(root / "driver-support/Source/D.cpp", "#include \"ODBC/High.h\"\n#include \"Core/Top.h\"\n");
    const std::vector<std::string> faults = UpwardIncludes(root);
    fs::remove_all(root);
    const std::set<std::string> found(faults.begin(), faults.end());
    EXPECT_EQ((std::set<std::string>{
                  "sdk/Source/Support/Area/A.cpp: includes \"DSI/Mid.h\" (DSI)",
                  "sdk/Source/DSI/B.cpp: includes \"ODBC/High.h\" (ODBC)",
                  "sdk/Source/DSI/B.cpp: includes \"SQLEngine/Engine.h\" (SQLEngine)",
                  "sdk/Source/SQLEngine/C.cpp: includes \"Core/Top.h\" (Driver)",
                  "driver-support/Source/D.cpp: includes \"Core/Top.h\" (Driver)",
              }),
              found);
}
