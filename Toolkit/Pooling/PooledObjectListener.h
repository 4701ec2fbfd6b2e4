#pragma once
// Implemented by components of a pooled object that react to the object being parked in its pool
// or handed out of it. The listeners of an object are found with a search of the object and its
// descendants that excludes inactive objects; a parked object is inactive by then, so a listener
// must not count on OnRelease reaching it and redoes its whole set-up in OnReset.
namespace ORV::UvelToolkit {

class PooledObjectListener {
public:
    virtual ~PooledObjectListener() = default;
    /// The object has just been parked.
    virtual void OnRelease() = 0;
    /// The object has just been handed out (new or reused).
    virtual void OnReset() = 0;
};

}  // namespace ORV::UvelToolkit
