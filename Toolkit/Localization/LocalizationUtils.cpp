#include "Toolkit/Localization/LocalizationUtils.h"

#include <cctype>

#include "Toolkit/Localization/LocaleDef.h"

namespace ORV::UvelToolkit::Localization {

std::string LocalizationUtils::Localize(const LocaleDef* locale, const std::string& key) {
    if (key.empty()) return empty;
    if (!locale) return noLocale;
    if (const std::string* text = locale->keys.Find(key)) return *text;
    return "#" + key + "#";
}

bool LocalizationUtils::TryFormat(const std::string& format, std::span<const std::string> args, std::string& out) {
    std::string result;
    result.reserve(format.size() + 16);
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c == '}') {
            if (i + 1 < format.size() && format[i + 1] == '}') { result += '}'; ++i; continue; }
            return false;
        }
        if (c != '{') { result += c; continue; }
        if (i + 1 < format.size() && format[i + 1] == '{') { result += '{'; ++i; continue; }
        size_t close = format.find('}', i + 1);
        if (close == std::string::npos) return false;
        std::string_view body(format.data() + i + 1, close - i - 1);
        size_t digits = 0;
        while (digits < body.size() && std::isdigit(static_cast<unsigned char>(body[digits]))) ++digits;
        if (digits == 0 || digits > 6) return false;
        if (digits < body.size() && body[digits] != ':' && body[digits] != ',') return false;
        size_t index = std::stoul(std::string(body.substr(0, digits)));
        if (index >= args.size()) return false;
        result += args[index];
        i = close;
    }
    out = std::move(result);
    return true;
}

}  // namespace ORV::UvelToolkit::Localization

#include "Toolkit/Localization/LocalizationManager.h"

namespace ORV::UvelToolkit::Localization {
void LocaleDef::Test() {
    if (LocalizationManager* m = LocalizationManager::Instance()) m->TestLocale(this);
}
}  // namespace ORV::UvelToolkit::Localization
