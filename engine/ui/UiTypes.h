#pragma once
namespace engine::ui {
/// Registers the user-interface component types (canvases, rectangles, groups, graphics,
/// widgets, the event system and its raycaster) under their type names.
void RegisterUiTypes();
}  // namespace engine::ui
