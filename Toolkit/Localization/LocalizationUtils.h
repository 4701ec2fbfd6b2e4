#pragma once
// Text lookup with fixed markers for missing data, and indexed-placeholder formatting.
#include <span>
#include <string>
#include <string_view>

namespace ORV::UvelToolkit::Localization {

class LocaleDef;

class LocalizationUtils {
public:
    static inline const std::string noLocale = "#####";
    static inline const std::string empty = "";

    /// "" for an empty key; "#####" without a table; the text; or "#key#" for a missing key.
    static std::string Localize(const LocaleDef* locale, const std::string& key);

    /// Substitutes "{0}", "{1}"... (a brace written doubled stands for itself; "{0:fmt}" and
    /// "{0,width}" take the argument as it is). False, with `out` untouched, when the text is
    /// not a valid format for that many arguments.
    static bool TryFormat(const std::string& format, std::span<const std::string> args, std::string& out);
    /// The same with one argument, written into `out` (cleared first; its contents are
    /// unspecified on failure). Allocates only when `out` outgrows its capacity: for texts
    /// rewritten every frame (a counter counting).
    static bool TryFormatInto(std::string_view format, std::string_view arg, std::string& out);
};

}  // namespace ORV::UvelToolkit::Localization
