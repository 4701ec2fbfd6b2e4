#include "game/Registration.h"

#include "engine/core/TypeRegistry.h"
#include "game/core/CoreDef.h"
#include "game/core/SavedData.h"
#include "game/levels/CachedPositionsDef.h"
#include "game/levels/PositionsDisplay.h"
#include "game/levels/PositionsForceCount.h"
#include "game/levels/PositionsGrid.h"
#include "game/levels/PositionsLineBehind.h"
#include "game/levels/PositionsPoisson.h"
#include "game/levels/PositionsPyramidalStairs.h"
#include "game/levels/PositionsRandomCircle.h"
#include "game/levels/PositionsSpiral.h"
#include "game/levels/RandomizedPositions.h"
#include "game/levels/ResetPositionsTimer.h"
#include "game/levels/Section.h"
#include "game/levels/SpawnAtPosition.h"
#include "game/race/ColorListRopeString.h"
#include "game/race/ColorRopeString.h"

void RegisterGameTypes() {
    auto& r = engine::TypeRegistry::Instance();
    r.RegisterAsset<CoreDef>("CoreDef");
    r.RegisterAsset<ProgressionDef>("ProgressionDef");
    r.RegisterAsset<MetaDef>("MetaDef");
    r.Register<CoreDefProvider>("CoreDefProvider");
    r.Register<SavedDataController>("SavedDataController");
    // Level generation: sections, position generators and scatter spawners.
    r.Register<Section>("Section");
    r.Register<PositionsGrid>("PositionsGrid");
    r.Register<PositionsLineBehind>("PositionsLineBehind");
    r.Register<PositionsSpiral>("PositionsSpiral");
    r.Register<PositionsRandomCircle>("PositionsRandomCircle");
    r.Register<PositionsPoisson>("PositionsPoisson");
    r.Register<PositionsPyramidalStairs>("PositionsPyramidalStairs");
    r.Register<RandomizedPositions>("RandomizedPositions");
    r.Register<CachedPositionsDef>("CachedPositionsDef");
    r.Register<ResetPositionsTimer>("ResetPositionsTimer");
    r.Register<PositionsDisplay>("PositionsDisplay");
    r.Register<PositionsForceCount>("PositionsForceCount");
    r.Register<SpawnAtPosition>("SpawnAtPosition");
    // Rope colours.
    r.Register<ColorRopeString>("ColorRopeString");
    r.Register<ColorListRopeString>("ColorListRopeString");
}
