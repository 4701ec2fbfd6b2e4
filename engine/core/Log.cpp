/*
 * Sends each message first to the live captures and then to one spdlog logger, whose level decides
 * what is printed. That logger starts with a stderr sink; AddFile and CloseFiles add and remove
 * file sinks beside it, and SetLevel filters them all together.
 */
#include "engine/core/Log.h"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>

namespace engine {

namespace {
// Neither is ever destroyed: destructors of other statics may still log during exit.
std::vector<LogCapture*>& Captures() {
    static auto* list = new std::vector<LogCapture*>();
    return *list;
}
spdlog::logger& Logger() {
    static spdlog::logger* logger = [] {
        auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        auto* l = new spdlog::logger("tether", sink);
        l->set_pattern("[%H:%M:%S.%e] [%l] %v");
        l->set_level(spdlog::level::info);
        l->flush_on(spdlog::level::warn);
        return l;
    }();
    return *logger;
}
spdlog::level::level_enum ToSpd(LogLevel level) {
    switch (level) {
        case LogLevel::INFO: return spdlog::level::info;
        case LogLevel::WARNING: return spdlog::level::warn;
        case LogLevel::ERROR: return spdlog::level::err;
    }
    // Reached only by a value outside the enumerators.
    return spdlog::level::info;
}
}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
    // Captures come before the logger, so a level of "off" does not hide messages from them.
    for (LogCapture* c : Captures()) c->messages.push_back({level, std::string(text)});
    // The text goes in as an argument, so braces inside it are not taken for format fields.
    Logger().log(ToSpd(level), "{}", text);
}
void Log::Info(std::string_view text) { Write(LogLevel::INFO, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::WARNING, text); }
void Log::Error(std::string_view text) { Write(LogLevel::ERROR, text); }

bool Log::SetLevel(std::string_view name) {
    if (name == "info") Logger().set_level(spdlog::level::info);
    else if (name == "warning" || name == "warn") Logger().set_level(spdlog::level::warn);
    else if (name == "error") Logger().set_level(spdlog::level::err);
    else if (name == "off") Logger().set_level(spdlog::level::off);
    else return false;
    return true;
}
void Log::SetLevel(LogLevel level) { Logger().set_level(ToSpd(level)); }

bool Log::AddFile(const std::string& path) {
    try {
        auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(path, MAX_FILE_BYTES, KEPT_OLD_FILES);
        // Set on the sink itself, because the logger's set_pattern reached only the sink present
        // when it was called. This one adds the date.
        sink->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
        Logger().sinks().push_back(sink);
        return true;
    } catch (const spdlog::spdlog_ex& e) {
        // The constructor throws before push_back, so this message goes to the sinks already
        // there.
        Error("Cannot open the log file {}: {}", path, e.what());
        return false;
    }
}

void Log::Flush() { Logger().flush(); }

void Log::CloseFiles() {
    auto& sinks = Logger().sinks();
    Logger().flush();
    // The type test picks out the file sinks, so stderr output stays.
    sinks.erase(std::remove_if(sinks.begin(), sinks.end(),
                               [](const spdlog::sink_ptr& s) { return dynamic_cast<spdlog::sinks::rotating_file_sink_mt*>(s.get()) != nullptr; }),
                sinks.end());
}

LogCapture::LogCapture() { Captures().push_back(this); }
LogCapture::~LogCapture() {
    auto& list = Captures();
    // The list holds raw pointers, so a capture must take itself out; searching for it lets
    // captures end in any order.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}
int LogCapture::Count(LogLevel level, std::string_view fragment) const {
    return static_cast<int>(std::count_if(messages.begin(), messages.end(), [&](const LogMessage& m) {
        return m.level == level && m.text.find(fragment) != std::string::npos;
    }));
}

}  // namespace engine
