/*
 * Adds three A/B test checks to the asset database, which hands each one a loaded file and a list
 * to append problems to. The scene check joins two files: it takes the features and cohorts that a
 * controller brings together and looks for names the provider does not offer. The other two look
 * at a single definition and walk its list by index, so that the index can go into the JSON
 * pointer. They share no state, since the sets that spot repeats live only for one call.
 */
#include "tools/ValidateABTests.h"

#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "ORV/ABFeatures.h"
#include "Toolkit/ABTests/ABFeaturesController.h"
#include "Toolkit/ABTests/ABTestsDefs.h"
#include "Toolkit/ABTests/ToolkitABCohortProvider.h"

namespace tools {
namespace {

using namespace ORV::UvelToolkit::ABTests;
using engine::AssetProblem;
using engine::Quoted;
using Problems = std::vector<AssetProblem>;

void Add(Problems& out, engine::ProblemLevel level, const std::string& file, const std::string& pointer, std::string message) {
    AssetProblem p;
    p.level = level;
    p.where = {file, pointer, std::move(message)};
    out.push_back(std::move(p));
}

// Puts the separator before a name only once there is text: "A" and "B" give "A, B", an empty list
// gives "".
std::string JoinNames(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& n : names) text += (text.empty() ? "" : ", ") + n;
    return text;
}

void CheckSceneCohorts(const engine::CheckedFile& f, Problems& out) {
    // A features file shared by several controllers with the same provider is reported once.
    std::set<std::pair<const ABFeaturesDef*, const ABCohortsDef*>> checked;
    for (const engine::SceneObject* root : f.sceneObjects) {
        std::vector<ABFeaturesController*> controllers;
        root->FindAllInDescendants(controllers, true);
        for (ABFeaturesController* c : controllers) {
            const ABFeaturesDef* features = c->def.Get();
            auto* provider = dynamic_cast<ToolkitABCohortProvider*>(c->cohortProvider.Get());
            // Controllers without a features definition, or with another kind of provider, are
            // skipped without a problem.
            if (!features || !provider) continue;
            // The cohorts definition is part of the key because the same features can be right
            // with one provider and wrong with another. It may be null, which counts as a key
            // value too.
            if (!checked.insert({features, provider->cohortsDef.Get()}).second) continue;
            const std::vector<std::string> available = provider->GetAvailableCohorts();
            const std::string cohortsFile = provider->cohortsDef.Get() ? provider->cohortsDef->AssetPath() : "its provider";
            // The problem is filed under the features file, where the name is written; the scene
            // appears only in the message.
            for (const UnknownCohort& u : FindUnknownCohorts(*features, available))
                Add(out, engine::ProblemLevel::ERROR, features->AssetPath(), u.pointer,
                    "feature " + Quoted(u.featureId) + " names the cohort " + Quoted(u.cohort) + ", which is not one of the cohorts of " +
                        cohortsFile + " (" + JoinNames(available) + ") used with it in " + f.path);
        }
    }
}

void CheckFeatureIds(const engine::CheckedFile& f, Problems& out) {
    const auto* def = dynamic_cast<const ABFeaturesDef*>(f.asset);
    if (!def) return;
    const std::set<std::string> known(std::begin(ABFeatures::ALL), std::end(ABFeatures::ALL));
    std::set<std::string> seen;
    for (size_t i = 0; i < def->features.size(); ++i) {
        const std::string& id = def->features[i].id;
        const std::string pointer = "/features/" + std::to_string(i) + "/id";
        // Unknown ids never enter `seen`, so one listed twice gets this warning twice and not the
        // repeat warning.
        if (!known.contains(id))
            Add(out, engine::ProblemLevel::WARNING, f.path, pointer,
                "feature id " + Quoted(id) + " is not one the game checks (" +
                    JoinNames(std::vector<std::string>(known.begin(), known.end())) + ")");
        else if (!seen.insert(id).second)
            Add(out, engine::ProblemLevel::WARNING, f.path, pointer, "feature " + Quoted(id) + " is listed twice: only the first counts");
    }
}

void CheckCohortNames(const engine::CheckedFile& f, Problems& out) {
    const auto* def = dynamic_cast<const ABCohortsDef*>(f.asset);
    if (!def) return;
    std::set<std::string> seen{ToolkitABCohortProvider::ControlCohortName};
    for (size_t i = 0; i < def->cohorts.size(); ++i) {
        const std::string& name = def->cohorts[i];
        const std::string pointer = "/cohorts/" + std::to_string(i);
        // The order matters: empty names are caught before the repeat test. For "A", "", "A" the
        // errors are at /cohorts/1 and /cohorts/2.
        if (name.empty())
            Add(out, engine::ProblemLevel::ERROR, f.path, pointer, "a cohort needs a name (the empty name means no cohort)");
        else if (name == ToolkitABCohortProvider::ControlCohortName)
            Add(out, engine::ProblemLevel::ERROR, f.path, pointer, Quoted(name) + " is the control cohort, which is always there first");
        else if (!seen.insert(name).second)
            Add(out, engine::ProblemLevel::ERROR, f.path, pointer, "cohort " + Quoted(name) + " is listed twice");
    }
}

}  // namespace

void AddABTestChecks(engine::AssetDatabase& db) {
    db.AddCheck("Scene", CheckSceneCohorts);
    db.AddCheck("ABFeaturesDef", CheckFeatureIds);
    db.AddCheck("ABCohortsDef", CheckCohortNames);
}

}  // namespace tools
