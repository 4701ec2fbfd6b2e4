/*
 * Records SDK events as single lines of JSON. FormatLine() builds the line from the names and
 * typed fields, and Send() writes it to the log and appends it to LOG_FILE.
 */
#include "engine/platform/Sdk.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/platform/Storage.h"

namespace engine::sdk {

namespace {

nlohmann::ordered_json ToJson(const Value& v) {
    switch (v.GetKind()) {
        case Value::Kind::NONE: return nullptr;
        case Value::Kind::BOOL: return v.AsBool();
        case Value::Kind::INT: return v.AsInt();
        case Value::Kind::TEXT: return v.AsText();
        case Value::Kind::FLOAT: {
            double d = v.AsFloat();
            // JSON has no way to write NaN or infinity, so they become null.
            if (!std::isfinite(d)) return nullptr;
            if (!v.IsSingle()) return d;
            // A float such as 0.1f is written "0.1", not "0.10000000149011612".
            char buffer[32];
            // One byte is held back for the terminator that strtod needs. Reading the short text
            // back gives the double nearest to 0.1, which prints as "0.1".
            auto res = std::to_chars(buffer, buffer + sizeof buffer - 1, static_cast<float>(d));
            *res.ptr = '\0';
            return std::strtod(buffer, nullptr);
        }
    }
    return nullptr;
}

}  // namespace

std::string FormatLine(std::string_view sdkName, std::string_view event, std::span<const Field> fields) {
    // The ordered type keeps keys as inserted: sdk, event, then fields in the caller's order.
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    line["sdk"] = std::string(sdkName);
    line["event"] = std::string(event);
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
    // A repeated field name keeps its first place but takes the last value.
    for (const Field& f : fields) values[std::string(f.first)] = ToJson(f.second);
    line["fields"] = std::move(values);
    // Invalid UTF-8 in a text is replaced rather than thrown: a bad name must not stop the game.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

bool Send(std::string_view sdkName, std::string_view event, std::span<const Field> fields) {
    std::string line = FormatLine(sdkName, event, fields);
    // Logged before the append, so the event shows in the log even when the file cannot be
    // written.
    Log::Info("sdk: {}", line);
    line += '\n';
    std::string reason;
    if (!Storage::AppendText(LOG_FILE, line, &reason)) {
        Log::Error("sdk: could not record {} {}: {}", sdkName, event, reason);
        return false;
    }
    return true;
}

}  // namespace engine::sdk
