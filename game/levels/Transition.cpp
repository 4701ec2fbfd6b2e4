/*
 * Stamps one step number into the listed sockets, replacing any earlier one.
 */
#include "game/levels/Transition.h"

void Transition::Init(int eliminationStep) {
    for (const auto& anchor : anchors)
        if (NewAnchorTrigger* a = anchor.Get()) a->eliminationStep = eliminationStep;
}
