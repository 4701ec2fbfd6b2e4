#pragma once
// Logging at information, warning and error level through spdlog. Messages go to stderr and,
// once `Log::AddFile` is called, to a file. Tests read what was logged through `LogCapture`.
#include <spdlog/fmt/fmt.h>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { INFO, WARNING, ERROR };

struct LogMessage {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    template <class... Args>
    static void Info(fmt::format_string<Args...> f, Args&&... args) { Format(LogLevel::INFO, f, std::forward<Args>(args)...); }
    template <class... Args>
    static void Warning(fmt::format_string<Args...> f, Args&&... args) { Format(LogLevel::WARNING, f, std::forward<Args>(args)...); }
    template <class... Args>
    static void Error(fmt::format_string<Args...> f, Args&&... args) { Format(LogLevel::ERROR, f, std::forward<Args>(args)...); }

    /// "info", "warning", "error" or "off"; false for any other text.
    static bool SetLevel(std::string_view name);
    static void SetLevel(LogLevel level);
    /// Also write to this file (appends). False, with an error logged, if it cannot be opened.
    /// The file is bounded: past MAX_FILE_BYTES it is renamed "<name>.1.<ext>" (the one before
    /// becomes ".2"; older ones are dropped) and a new one is started.
    static bool AddFile(const std::string& path);
    static constexpr size_t MAX_FILE_BYTES = 1024 * 1024;
    static constexpr size_t KEPT_OLD_FILES = 2;
    /// Writes out what the sinks still hold (errors and warnings are written at once; information
    /// lines may wait until this or the exit).
    static void Flush();
    /// Stops writing to the files added with AddFile (tests).
    static void CloseFiles();

private:
    // Lines are formatted on the stack: a game that logs mid-race (a pulse ignored, a sound
    // dropped) must not allocate for it. Longer lines spill to the heap.
    static constexpr size_t INLINE_LINE_BYTES = 500;
    template <class... Args>
    static void Format(LogLevel level, fmt::format_string<Args...> f, Args&&... args) {
        fmt::basic_memory_buffer<char, INLINE_LINE_BYTES> line;
        fmt::format_to(std::back_inserter(line), f, std::forward<Args>(args)...);
        Write(level, std::string_view(line.data(), line.size()));
    }
};

/// Collects every message logged while it exists (nesting allowed), whatever the level filter.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogMessage>& Messages() const { return messages; }
    /// Number of messages at `level` whose text contains `fragment`.
    int Count(LogLevel level, std::string_view fragment = {}) const;
    bool Contains(LogLevel level, std::string_view fragment) const { return Count(level, fragment) > 0; }
    void Clear() { messages.clear(); }

private:
    friend class Log;
    std::vector<LogMessage> messages;
};

}  // namespace engine
