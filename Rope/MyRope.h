#pragma once
// A simpler Verlet rope stretched between two transforms: integrated once per physics step,
// 80 constraint passes with both ends held, kept above the ground plane y = 0.
#include <vector>

#include "Rope/Rope.h"

namespace Rope {

class MyRope : public engine::Component {
public:
    using VerletNode = ::Rope::VerletNode;

    std::vector<VerletNode> nodes;
    Vector3 gravity{0.f};                   // added each step, scaled once by the step time
    engine::Ref<engine::Transform> origin;  // the first node is held here
    engine::Ref<engine::Transform> end;     // the last node is held here
    float nodeDistance = 0.1f;
    int nbNodes = 100;

    static constexpr int CONSTRAINT_PASSES = 80;

    /// Lays `nbNodes` nodes at the origin's position (this object's without an origin).
    void Init();
    /// One physics step of `dt` seconds (what each physics step runs).
    void Simulate(float dt);

    template <class V> void Visit(V& v) {
        v("gravity", gravity);
        v("origin", origin);
        v("end", end);
        v("nodeDistance", nodeDistance);
        v("nbNodes", nbNodes);
    }

protected:
    void OnCreate() override { Init(); }
    void OnPhysicsStep() override;

private:
    void ApplyConstraints();
};

}  // namespace Rope
