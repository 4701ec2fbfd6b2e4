#pragma once
namespace tr::test {
// Registers the types of every library linked into the test program.
void RegisterAllTypes();
}
