/*
 * Keeps the single layer table and answers name, mask and collision queries from it. Loading runs
 * from file to text to JSON; Parse then fills a fresh local table and collects problems, and the
 * shared table is replaced only when there were none. Check runs the same Parse on a table it
 * throws away. Before a load, queries see the built-in table.
 */
#include "engine/core/Layers.h"

#include <array>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"

namespace engine {

namespace {

// The index is the layer number. Bit j of masks[i] says that layers i and j meet, and whoever
// fills the table must set the bit both ways, since Collide reads only one row.
struct LayerTable {
    std::array<std::string, Layers::MAX_LAYERS> names;
    std::array<std::uint32_t, Layers::MAX_LAYERS> masks{};
};

// The engine's own table: the one layer every object starts on, meeting everything.
LayerTable BuiltIn() {
    LayerTable t;
    t.names[0] = "Default";
    t.masks.fill(Layers::ALL);
    return t;
}

LayerTable& Table() {
    // Built on the first call, so lookups made while other statics are being initialized already
    // find a complete table.
    static LayerTable table = BuiltIn();
    return table;
}

int FindIn(const LayerTable& t, std::string_view name) {
    // Unnamed layers are stored as empty strings, so without this test an empty name would match
    // the first of them.
    if (name.empty()) return -1;
    for (int i = 0; i < Layers::MAX_LAYERS; ++i)
        if (t.names[static_cast<size_t>(i)] == name) return i;
    return -1;
}

}  // namespace

int Layers::NameToLayer(std::string_view name) { return FindIn(Table(), name); }

const std::string& Layers::LayerToName(int layer) {
    // The result is a reference, so the fallback has to outlive the call. Names from the table are
    // references too, and a later load changes what they read.
    static const std::string none;
    if (layer < 0 || layer >= MAX_LAYERS) return none;
    return Table().names[static_cast<size_t>(layer)];
}

std::uint32_t Layers::GetMask(std::initializer_list<std::string_view> names) {
    std::uint32_t mask = 0;
    for (std::string_view n : names) {
        int layer = NameToLayer(n);
        if (layer < 0) {
            Log::Warning("Unknown layer name \"{}\" in a layer mask", n);
            continue;
        }
        // Layers 0 and 3 give 1 | 8 = 9. The unsigned 1u keeps the shift well defined for layer
        // 31.
        mask |= 1u << layer;
    }
    return mask;
}

std::uint32_t Layers::GetMask(std::span<const std::string> names) {
    std::uint32_t mask = 0;
    // The one-name braces pick the initializer_list overload, which does the lookup and the
    // warning.
    for (const std::string& n : names) mask |= GetMask({std::string_view(n)});
    return mask;
}

bool Layers::Collide(int a, int b) {
    // The range test must come first: shifting a 32-bit mask by 32 or more, or by a negative
    // number, is undefined.
    if (a < 0 || a >= MAX_LAYERS || b < 0 || b >= MAX_LAYERS) return false;
    return (Table().masks[static_cast<size_t>(a)] >> b) & 1u;
}

std::uint32_t Layers::CollisionMask(int layer) {
    if (layer < 0 || layer >= MAX_LAYERS) return 0;
    return Table().masks[static_cast<size_t>(layer)];
}

bool Layers::Load(const std::string& path, std::vector<JsonError>* errors) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        JsonError e{path, "", "cannot open the layer file"};
        Log::Error("{}", e.ToString());
        if (errors) errors->push_back(std::move(e));
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return LoadFromText(text.str(), path, errors);
}

namespace {

// Reads a layer document into `t`; appends every problem to `found`.
void Parse(const Json& root, const std::string& fileName, LayerTable& t, std::vector<JsonError>& found) {
    auto fail = [&](std::string pointer, std::string message) {
        found.push_back(JsonError{fileName, std::move(pointer), std::move(message)});
    };
    // Check passes the caller's list, which may already hold errors, so success is judged by
    // growth and not by emptiness.
    const size_t before = found.size();
    if (!root.is_object()) {
        fail("", "expected an object with \"layers\" and \"collisions\"");
        return;
    }
    auto layers = root.find("layers");
    if (layers == root.end() || !layers->is_array()) {
        fail("/layers", "expected an array of layer names");
    } else if (layers->size() > static_cast<size_t>(Layers::MAX_LAYERS)) {
        fail("/layers", fmt::format("{} layers given, at most {} are allowed", layers->size(), Layers::MAX_LAYERS));
    } else {
        for (size_t i = 0; i < layers->size(); ++i) {
            const Json& n = (*layers)[i];
            std::string ptr = "/layers/" + std::to_string(i);
            if (!n.is_string()) {
                fail(ptr, "expected a layer name (text)");
                continue;
            }
            std::string name = n.get<std::string>();
            // Only names stored so far are searched, so in ["A", "B", "A"] the error lands on
            // /layers/2. Empty names may repeat.
            if (!name.empty() && FindIn(t, name) >= 0) {
                fail(ptr, fmt::format("layer name \"{}\" is used twice", name));
                continue;
            }
            t.names[i] = std::move(name);
        }
    }
    auto collisions = root.find("collisions");
    if (collisions == root.end()) {
        t.masks.fill(Layers::ALL);  // names only: nothing is kept apart
        return;
    }
    if (!collisions->is_object()) {
        fail("/collisions", "expected an object mapping layer names to lists of layer names");
        return;
    }
    if (found.size() != before) return;  // rows name layers: only against a good list
    for (auto it = collisions->begin(); it != collisions->end(); ++it) {
        std::string rowPtr = "/collisions/" + JsonReader::Escape(it.key());
        int row = FindIn(t, it.key());
        if (row < 0) {
            fail(rowPtr, fmt::format("unknown layer \"{}\"", it.key()));
            continue;
        }
        if (!it.value().is_array()) {
            fail(rowPtr, "expected a list of layer names");
            continue;
        }
        for (size_t i = 0; i < it.value().size(); ++i) {
            const Json& n = it.value()[i];
            std::string ptr = rowPtr + "/" + std::to_string(i);
            int col = n.is_string() ? FindIn(t, n.get<std::string>()) : -1;
            if (col < 0) {
                fail(ptr, n.is_string() ? fmt::format("unknown layer \"{}\"", n.get<std::string>())
                                        : std::string("expected a layer name (text)"));
                continue;
            }
            // Sets both directions, which keeps the matrix symmetric. With Default 0 and Walls 1,
            // "Walls": ["Default"] sets bit 0 of masks[1] and bit 1 of masks[0]; repeating the
            // pair changes nothing.
            t.masks[static_cast<size_t>(row)] |= 1u << col;
            t.masks[static_cast<size_t>(col)] |= 1u << row;
        }
    }
}

}  // namespace

bool Layers::LoadFromText(std::string_view text, const std::string& fileName, std::vector<JsonError>* errors) {
    std::vector<JsonError> found;
    LayerTable t;
    // With exceptions switched off, malformed text comes back as a discarded value.
    Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded()) found.push_back(JsonError{fileName, "", "not valid JSON"});
    else Parse(root, fileName, t, found);

    if (!found.empty()) {
        for (const JsonError& e : found) Log::Error("{}", e.ToString());
        if (errors) errors->insert(errors->end(), found.begin(), found.end());
        return false;
    }
    Table() = std::move(t);
    return true;
}

bool Layers::Check(const Json& document, const std::string& fileName, std::vector<JsonError>& errors) {
    const size_t before = errors.size();
    LayerTable t;
    Parse(document, fileName, t, errors);
    return errors.size() == before;
}

void Layers::ResetToDefaults() { Table() = BuiltIn(); }

}  // namespace engine
