#pragma once
namespace engine {
/// Registers the renderer's component types (cameras, lights, renderers, particles, text,
/// animators) and its asset types (materials, meshes, animator controllers).
void RegisterRenderTypes();
}  // namespace engine
