/*
 * Implements the non-template half of the JSON code: error recording, numeric checks and float
 * output. ReadFloats relies on ReadFloat, which relies on ReadNumber; the step that fails records
 * the error, and the two float readers write their output only on success.
 */
#include "engine/core/Json.h"

#include <charconv>
#include <cstdlib>

namespace engine {

std::string JsonError::ToString() const {
    return file + (pointer.empty() ? std::string(" (root)") : " at " + pointer) + ": " + message;
}

JsonReader::JsonReader(const Json& n, std::string f, std::string p, JsonReadContext* c, std::vector<JsonError>* e)
    : node(n), file(std::move(f)), pointer(std::move(p)), context(c), errors(e) {}

void JsonReader::Error(const std::string& ptr, std::string message) {
    // Counted even without a list, so HadErrors works when `errors` is null.
    ++errorCount;
    if (errors) errors->push_back({file, ptr, std::move(message)});
}

// Works in one pass, so an inserted '~' is not escaped again: "a/b~c" becomes "a~1b~0c".
std::string JsonReader::Escape(std::string_view key) {
    std::string out;
    out.reserve(key.size());
    for (char ch : key) {
        if (ch == '~') out += "~0";
        else if (ch == '/') out += "~1";
        else out += ch;
    }
    return out;
}

bool JsonReader::ReadNumber(const Json& j, double& out, const std::string& ptr) {
    if (!j.is_number()) { Error(ptr, "expected a number"); return false; }
    // Assigned before the finite check, so callers pass a local rather than the field.
    out = j.get<double>();
    if (!std::isfinite(out)) { Error(ptr, "expected a finite number"); return false; }
    return true;
}

bool JsonReader::ReadFloat(const Json& j, float& out, const std::string& ptr) {
    double d;
    if (!ReadNumber(j, d, ptr)) return false;
    if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
        Error(ptr, "number out of range");
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

bool JsonReader::ReadFloats(const Json& j, float* out, int n, const std::string& ptr) {
    if (!j.is_array() || static_cast<int>(j.size()) != n) {
        Error(ptr, "expected an array of " + std::to_string(n) + " numbers");
        return false;
    }
    // Room for four, so `n` must not exceed 4. A bad later element leaves `out` untouched.
    float tmp[4];
    for (int i = 0; i < n; ++i)
        if (!ReadFloat(j[static_cast<size_t>(i)], tmp[i], ptr + "/" + std::to_string(i))) return false;
    for (int i = 0; i < n; ++i) out[i] = tmp[i];
    return true;
}

// Widening 0.1f directly would print 0.10000000149011612; going through the text "0.1" yields the
// double 0.1. NaN and infinity, which JSON cannot express, become 0.
double FloatForJson(float v) {
    if (!std::isfinite(v)) return 0.0;
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof(buf), v);  // shortest round-trip form
    *res.ptr = '\0';
    return std::strtod(buf, nullptr);
}

}  // namespace engine
