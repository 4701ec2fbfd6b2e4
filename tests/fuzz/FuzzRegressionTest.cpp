// The fuzz targets replayed on their seeds and on every input that once made them fail (a crash,
// a leak, a sanitizer report, a wrong result): one row per file of fuzz/corpus/<target>/ and
// fuzz/regressions/<target>/. A fix found by fuzzing keeps its input in regressions/ and so its
// row here, run by every test build (GCC's sanitizers), not only by the fuzz preset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/FuzzTargets.h"

namespace {

namespace fs = std::filesystem;

struct Input {
    std::string target;
    fs::path file;
};

std::vector<Input> Inputs() {
    std::vector<Input> inputs;
    const fs::path root = fs::path(TR_SOURCE_DIR) / "fuzz";
    for (const fuzz::Target& t : fuzz::Targets())
        for (const char* kind : {"corpus", "regressions"}) {
            const fs::path dir = root / kind / std::string(t.name);
            if (!fs::is_directory(dir)) continue;
            std::vector<fs::path> files;
            for (const auto& e : fs::directory_iterator(dir))
                if (e.is_regular_file()) files.push_back(e.path());
            std::sort(files.begin(), files.end());
            for (const fs::path& f : files) inputs.push_back({std::string(t.name), f});
        }
    return inputs;
}

void PrintTo(const Input& in, std::ostream* out) {
    *out << in.file.parent_path().parent_path().filename().string() << "/" << in.target << "/" << in.file.filename().string();
}

class FuzzInput : public ::testing::TestWithParam<Input> {
protected:
    static void SetUpTestSuite() { fuzz::Prepare(); }
};

std::string RowName(const ::testing::TestParamInfo<Input>& info) {
    std::string name = info.param.file.parent_path().parent_path().filename().string() + "_" + info.param.target + "_" +
                       info.param.file.filename().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

}  // namespace

TEST_P(FuzzInput, RunsCleanly) {
    const Input& in = GetParam();
    std::ifstream file(in.file, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
    const fuzz::Target* target = fuzz::FindTarget(in.target);
    ASSERT_NE(target, nullptr);
    target->run(fuzz::Bytes(bytes.data(), bytes.size()));  // a failure aborts or trips a sanitizer
}

INSTANTIATE_TEST_SUITE_P(Files, FuzzInput, ::testing::ValuesIn(Inputs()), RowName);

TEST(FuzzTargets, EveryTargetHasSeeds) {
    for (const fuzz::Target& t : fuzz::Targets()) {
        const fs::path dir = fs::path(TR_SOURCE_DIR) / "fuzz" / "corpus" / std::string(t.name);
        ASSERT_TRUE(fs::is_directory(dir)) << t.name;
        EXPECT_FALSE(fs::is_empty(dir)) << t.name;
    }
}
