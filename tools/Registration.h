#pragma once
// The tools read the whole content pack, so they need every type it names registered. The
// program registers the same set in its own start-up; tools and their tests call this instead.
namespace tools {

/// Registers the types of every library the content uses. Safe to call more than once.
void RegisterContentTypes();

}  // namespace tools
