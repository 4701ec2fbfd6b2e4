/*
 * Looks texts up in a table and fills indexed placeholders. Both public formatters share one
 * parser, which goes through the format once and appends to a string. They differ in what a
 * failure leaves behind: TryFormat builds a temporary, while TryFormatInto writes straight into
 * the caller's string.
 */
#include "Toolkit/Localization/LocalizationUtils.h"

#include <cctype>

#include "Toolkit/Localization/LocaleDef.h"

namespace ORV::UvelToolkit::Localization {

std::string LocalizationUtils::Localize(const LocaleDef* locale, const std::string& key) {
    // Tested before the table, so an empty key gives an empty text even when no table is set.
    if (key.empty()) return empty;
    if (!locale) return noLocale;
    if (const std::string* text = locale->keys.Find(key)) return *text;
    return "#" + key + "#";
}

namespace {

// The one format parser: appends to `result`, allocating only when it outgrows its capacity.
template <class Arg>
bool FormatInto(std::string_view format, std::span<const Arg> args, std::string& result) {
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c == '}') {
            // The extra step skips the second brace, which would otherwise be read as a lone '}'
            // and fail the format.
            if (i + 1 < format.size() && format[i + 1] == '}') { result += '}'; ++i; continue; }
            return false;
        }
        if (c != '{') { result += c; continue; }
        if (i + 1 < format.size() && format[i + 1] == '{') { result += '{'; ++i; continue; }
        // With "{0:00}!" and i at 0, close is 5 and body is "0:00": the index is 0, the ':' ends
        // the digits and the rest is ignored. Parsing goes on at the '!'.
        size_t close = format.find('}', i + 1);
        if (close == std::string_view::npos) return false;
        std::string_view body = format.substr(i + 1, close - i - 1);
        size_t digits = 0;
        size_t index = 0;
        // The cast matters because isdigit is undefined for negative char values, which bytes of
        // non-ASCII text can have.
        while (digits < body.size() && std::isdigit(static_cast<unsigned char>(body[digits]))) {
            index = index * 10 + static_cast<size_t>(body[digits] - '0');
            ++digits;
        }
        // A very long run of digits may have wrapped the unsigned index, so it is rejected here,
        // before index is used.
        if (digits == 0 || digits > 6) return false;
        if (digits < body.size() && body[digits] != ':' && body[digits] != ',') return false;
        if (index >= args.size()) return false;
        result.append(std::string_view(args[index]));
        i = close;
    }
    return true;
}

}  // namespace

bool LocalizationUtils::TryFormat(const std::string& format, std::span<const std::string> args, std::string& out) {
    std::string result;
    result.reserve(format.size() + 16);
    if (!FormatInto(std::string_view(format), args, result)) return false;
    // Reached only on success, which is what keeps the caller's string untouched on failure.
    out = std::move(result);
    return true;
}

bool LocalizationUtils::TryFormatInto(std::string_view format, std::string_view arg, std::string& out) {
    // Clearing keeps the capacity for reuse. Neither format nor arg may view the characters of
    // out, because they are read while out is rewritten.
    out.clear();
    return FormatInto(format, std::span<const std::string_view>(&arg, 1), out);
}

}  // namespace ORV::UvelToolkit::Localization

#include "Toolkit/Localization/LocalizationManager.h"

namespace ORV::UvelToolkit::Localization {
void LocaleDef::Test() {
    if (LocalizationManager* m = LocalizationManager::Instance()) m->TestLocale(this);
}
}  // namespace ORV::UvelToolkit::Localization
