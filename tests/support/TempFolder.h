#pragma once
// A fresh, empty folder under the system's temporary directory, removed with the object: the
// assets folder of a tiny inline pack, a copy of the real one, a data folder. Its name holds the
// process id and a counter, so tests running side by side never share one.
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace tr::test {

class TempFolder {
public:
    /// `prefix` names the folder after the tests that use it (e.g. "tr-audio").
    explicit TempFolder(std::string_view prefix = "tr-test")
        : path(std::filesystem::temp_directory_path() /
               (std::string(prefix) + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++))) {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    /// Writes `text` to the file at `relative`, creating its folders; replaces an existing file.
    void Write(const std::string& relative, std::string_view text) const {
        WriteBytes(relative, std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    void WriteBytes(const std::string& relative, const std::vector<std::uint8_t>& bytes) const {
        const std::filesystem::path p = path / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    /// The whole file at `relative`; empty when there is none.
    std::string Read(const std::string& relative) const {
        std::ifstream in(path / relative, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    const std::filesystem::path path;

private:
    static inline std::atomic<int> counter{0};
};

}  // namespace tr::test
