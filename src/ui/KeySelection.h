#pragma once
// Timeline edits of the record's keys: the selection (each key's selected flag), dragging the
// selection in time, deleting it and switching its interpolation.
#include "model/LayerList.h"
#include "ui/KeyRef.h"

#include <cstdint>
#include <functional>
#include <set>

// Every key of every parameter of every effect, in record order.
void ForEachKey(const SLayerList& layers, const std::function<void(CKeyRef)>& visit);
// The selected keys, ordered by address (the order "first of the selection" refers to).
std::set<CKeyRef> SelectedKeys(const SLayerList& layers);
bool AnyKeySelected(const SLayerList& layers);

// Moves every selected key by the distance the drag key travels to frame target: each key
// lands on max(0, target + its frame - the drag key's frame), so keys pushed below 0 stop
// there one by one. Returns true when any frame changed.
bool DragSelectedKeys(const SLayerList& layers, CKeyRef dragKey, std::int32_t target);

// Deletes the selected keys of every effect and clears the selection.
void DeleteSelectedKeys(SLayerList& layers);
// Sets the interpolation of every selected key (kInterpolationLinear or kInterpolationBezier).
void SetSelectedInterpolation(const SLayerList& layers, std::int32_t code);

// The check marks of the timeline's context menu: Linear when all selected keys are linear,
// Bezier when all are Bezier, neither for a mixed selection.
struct SInterpolationChecks {
    bool linear = false;
    bool bezier = false;
};
SInterpolationChecks InterpolationChecksOfSelection(const SLayerList& layers);
