#pragma once
// A failure that abandons the engine callback in which it happens: the scene catches it around
// every hook, logs its message at error level, and goes on with the next component.
#include <stdexcept>
#include <string>

namespace engine {

class CallbackError : public std::runtime_error {
public:
    explicit CallbackError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace engine
