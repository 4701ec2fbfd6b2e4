/*
 * Enters the renderer's component and asset classes in the shared TypeRegistry, each under a
 * string name, so code holding only a component's runtime type can find its entry.
 */
#include "engine/render/RenderTypes.h"

#include "engine/core/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextMesh.h"
#include "engine/render/anim/Animator.h"

namespace engine {

void RegisterRenderTypes() {
    TypeRegistry& r = TypeRegistry::Instance();
    // Renderer's WalkTemplate finds components here by typeid: one without an entry is still
    // collected for drawing, but templates it refers to are not followed, so mesh programs only
    // they need are not queued ahead.
    r.Register<Camera>("Camera");
    r.Register<Light>("Light");
    r.Register<MeshRenderer>("MeshRenderer");
    r.Register<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    r.Register<TubeRenderer>("TubeRenderer");
    r.Register<VerletRopeRenderer>("VerletRopeRenderer");
    r.Register<ParticleSystem>("ParticleSystem");
    r.Register<LineRenderer>("LineRenderer");
    r.Register<TextMesh>("TextMesh");
    r.Register<Animator>("Animator");
    r.RegisterAsset<Material>("Material");
    r.RegisterAsset<Mesh>("Mesh");
    r.RegisterAsset<AnimatorController>("AnimatorController");
}

}  // namespace engine
