/*
 * Checks navigation build settings, reads them from JSON and holds the project's shared set. A
 * file is parsed into a local NavSettings, OnLoaded runs Validate on each agent, and only a list
 * that passes is moved to the caller's object. LoadProject sends the same path into one static
 * object, which Project exposes by const reference and SetProject overwrites.
 */
#include "engine/nav/NavBuildSettings.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include <DetourNavMesh.h>

#include "engine/core/Json.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

bool Finite(float v) { return std::isfinite(v); }

// Created on first use, so it exists whenever the first caller asks for it, even during static
// initialisation.
NavSettings& ProjectStorage() {
    static NavSettings settings;
    return settings;
}

}  // namespace

std::string NavBuildSettings::Validate() const {
    // The finite test is not redundant: NaN <= 0 is false, so the range test alone would accept
    // NaN. The same holds for the float checks below.
    if (!Finite(cellSize) || cellSize <= 0.f) return "cellSize must be a positive number";
    if (!Finite(cellHeight) || cellHeight <= 0.f) return "cellHeight must be a positive number";
    if (!Finite(agentRadius) || agentRadius < 0.f) return "agentRadius must be zero or more";
    // Recast needs at least three voxels of clearance to tell floor from ceiling.
    if (!Finite(agentHeight) || agentHeight < 3.f * cellHeight)
        return "agentHeight must be at least three times cellHeight";
    if (!Finite(agentMaxClimb) || agentMaxClimb < 0.f) return "agentMaxClimb must be zero or more";
    if (!Finite(agentMaxSlope) || agentMaxSlope < 0.f || agentMaxSlope >= 90.f)
        return "agentMaxSlope must be in [0, 90) degrees";
    if (!Finite(minRegionArea) || minRegionArea < 0.f) return "minRegionArea must be zero or more";
    if (!Finite(mergeRegionArea) || mergeRegionArea < 0.f) return "mergeRegionArea must be zero or more";
    if (!Finite(maxEdgeLength) || maxEdgeLength < 0.f) return "maxEdgeLength must be zero or more";
    if (!Finite(maxEdgeError) || maxEdgeError < 0.f) return "maxEdgeError must be zero or more";
    // Detour polygons hold their vertices in arrays of this fixed size, so a larger count cannot
    // be stored.
    if (vertsPerPoly < 3 || vertsPerPoly > DT_VERTS_PER_POLYGON)
        return "vertsPerPoly must be in [3, " + std::to_string(DT_VERTS_PER_POLYGON) + "]";
    if (!Finite(detailSampleDistance) || detailSampleDistance < 0.f) return "detailSampleDistance must be zero or more";
    if (!Finite(detailSampleMaxError) || detailSampleMaxError < 0.f) return "detailSampleMaxError must be zero or more";
    // An enum with an int base can hold any int, so the range is tested on the number.
    int p = static_cast<int>(partition);
    if (p < 0 || p > static_cast<int>(NavPartition::MONOTONE)) return "partition must be 0 (watershed) or 1 (monotone)";
    for (int i = 0; i < 3; ++i)
        if (!Finite(queryExtent[i]) || queryExtent[i] <= 0.f) return "queryExtent must be three positive numbers";
    return {};
}

bool NavSettings::OnLoaded(std::string& error) {
    if (agents.empty()) {
        error = "agents: at least one agent type is needed";
        return false;
    }
    // Stops at the first bad agent. Through TryLoad the message reads like "nav.json: /agents/1:
    // cellSize must be a positive number".
    for (size_t i = 0; i < agents.size(); ++i) {
        std::string problem = agents[i].Validate();
        if (!problem.empty()) {
            error = "/agents/" + std::to_string(i) + ": " + problem;
            return false;
        }
    }
    return true;
}

// The pointer reaches into agents, so replacing the list, as a successful LoadProject does to the
// project's, invalidates it.
const NavBuildSettings* NavSettings::Agent(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= agents.size()) return nullptr;
    return &agents[static_cast<size_t>(index)];
}

bool NavSettings::TryLoad(const std::string& path, NavSettings& out, std::string& error) {
    std::ifstream file(path);
    if (!file) {
        error = path + ": cannot be opened";
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    // The last argument turns exceptions off; a syntax error then yields a discarded value, which
    // the next test catches.
    Json root = Json::parse(text.str(), nullptr, false);
    if (root.is_discarded()) {
        error = path + ": not valid JSON";
        return false;
    }
    NavSettings read;
    read.agents.clear();  // a file without a list must not pass on the defaults
    std::vector<JsonError> errors;
    if (!ReadFields(root, read, path, errors)) {
        // Only the first field error is reported; the fallback covers a failed read that listed
        // none.
        error = errors.empty() ? path + ": unreadable" : errors.front().ToString();
        return false;
    }
    std::string problem;
    if (!read.OnLoaded(problem)) {
        error = path + ": " + problem;
        return false;
    }
    read.SetAssetPath(path);
    // From here nothing can fail, so out never holds a half-read list. Only the agents and the
    // path are passed on.
    out.agents = std::move(read.agents);
    out.SetAssetPath(path);
    return true;
}

const NavSettings& NavSettings::Project() { return ProjectStorage(); }

bool NavSettings::LoadProject(const std::string& path) {
    std::string error;
    // The live settings can be the target directly because TryLoad writes to them only after every
    // check has passed.
    if (!TryLoad(path, ProjectStorage(), error)) {
        Log::Error("Navigation settings not loaded: {}", error);
        return false;
    }
    return true;
}

// Copies the agents without running Validate, so the caller must pass checked values; the stored
// asset path stays as it was.
void NavSettings::SetProject(const NavSettings& settings) { ProjectStorage().agents = settings.agents; }

}  // namespace engine
