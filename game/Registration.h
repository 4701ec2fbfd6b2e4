#pragma once
// Type registration: templates, scenes and definition files name their component and asset types,
// and a type the registry does not know cannot be read. Each library registers its own types in
// one function; RegisterContentTypes calls them all in dependency order.

/// Registers the game's own component and definition-asset types with the type registry.
void RegisterGameTypes();

/// Registers the types of every library the content pack names: the engine's, the rope layer's,
/// the Verlet ropes', the toolkit's and the game's. The program calls it at start-up, and so do the
/// designer tools and every test that reads the pack or game templates, so all see one set.
/// Safe to call more than once: the first call does the work.
void RegisterContentTypes();
