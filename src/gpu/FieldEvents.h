#pragma once
// The eight events of a render job's frames: four kinds, one for field slot 0 (FieldMode 0 and 2)
// and one for slot 1 (FieldMode 1). They order the streams of a frame and let the rendering
// thread wait for the downloads, asleep rather than spinning (blocking synchronisation). Made
// once, at the first GPU frame, and kept for every later frame. On the CPU path every operation
// succeeds at once.
#include "gpu/DeviceApi.h"

class FieldEvents {
public:
    FieldEvents() = default;
    ~FieldEvents();
    FieldEvents(const FieldEvents&) = delete;
    FieldEvents& operator=(const FieldEvents&) = delete;

    // Creates the events not made yet; true when all eight exist.
    bool EventsInit(bool cpu);
    // Destroys every created event; a failure is logged and the rest are still destroyed.
    bool EventsFree();

    bool HDA8Comp(int fieldMode, bool cpu);
    bool KWaitHDA8(int fieldMode, bool cpu);
    bool YuvaToYuyvA8Comp(int fieldMode, bool cpu);
    bool DHWaitK(int fieldMode, bool cpu);
    bool DHA8Comp(int fieldMode, bool cpu);
    bool DHYuvComp(int fieldMode, bool cpu);
    bool CpuWaitDHA8(int fieldMode, bool cpu);
    bool CpuWaitDHYuyv(int fieldMode, bool cpu);

    static int SlotOf(int fieldMode) { return fieldMode == 1 ? 1 : 0; }

private:
    gpu::EventHandle hdA8_[2] = {};
    gpu::EventHandle dhA8_[2] = {};
    gpu::EventHandle dhYuyv_[2] = {};
    gpu::EventHandle kYuvaToYuyvA8_[2] = {};
};
