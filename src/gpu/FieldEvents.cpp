/*
 * Creates, records, waits on and destroys a job's events, one per kind per field slot, with the
 * slot chosen by SlotOf(fieldMode). Frame order comes from recording an event on one stream and
 * waiting for it on another. HDA8Comp records on the upload stream and KWaitHDA8 holds the kernel
 * stream behind it. YuvaToYuyvA8Comp records on the kernel stream and DHWaitK holds the download
 * stream behind it. DHA8Comp and DHYuvComp record on the download stream, and CpuWaitDHA8 and
 * CpuWaitDHYuyv block the thread until those points are reached. With cpu set every method returns
 * true at once, and each failure is logged and returned as false.
 */
#include "gpu/FieldEvents.h"

#include "gpu/CudaContext.h"
#include "gpu/Device.h"
#include "log/Log.h"

namespace {
// These two flags are OR'd into 3 for every event, so a thread in EventSynchronize sleeps rather
// than spins, and the events keep no timestamps.
constexpr unsigned kBlockingSync = 1;
constexpr unsigned kDisableTiming = 2;
} // namespace

FieldEvents::~FieldEvents() {
    EventsFree();
}

bool FieldEvents::EventsInit(bool cpu) {
    if (cpu)
        return true;
    gpu::DeviceApi& device = gpu::Device();
    // Slot 0 is filled before slot 1, and each slot's four kinds are made in table order, so a
    // failure leaves earlier events made and later ones still null.
    for (int slot = 0; slot < 2; ++slot) {
        struct {
            gpu::EventHandle* event;
            const char* failText;
        } const kinds[] = {
            {&hdA8_[slot], "CreateEv HD A8 NG"},
            {&dhA8_[slot], "CreateEv DH A8 NG"},
            {&dhYuyv_[slot], "CreateEv DH YUYV NG"},
            {&kYuvaToYuyvA8_[slot], "CreateEv K YuvaToYuyvA8 NG"},
        };
        for (const auto& kind : kinds) {
            // Skipping events already made lets a retry after a partial failure create only the
            // missing ones. Once all eight exist, a call does no device work at all.
            if (*kind.event)
                continue;
            const int result = device.EventCreate(kind.event, kBlockingSync | kDisableTiming);
            if (result != 0) {
                *kind.event = nullptr;
                LogWrite1(result, "cudaEventCreate NG", "E", __LINE__);
                LogWrite1(slot, kind.failText, "E", __LINE__);
                return false;
            }
        }
    }
    return true;
}

bool FieldEvents::EventsFree() {
    bool ok = true;
    // Each member array decays to a pointer to its first element, so writing through set clears
    // the members themselves.
    for (gpu::EventHandle* set : {hdA8_, dhA8_, dhYuyv_, kYuvaToYuyvA8_}) {
        for (int slot = 0; slot < 2; ++slot) {
            if (!set[slot])
                continue;
            // After a CPU-path init every handle is still null, so this loop never reaches
            // Device().
            const int result = gpu::Device().EventDestroy(set[slot]);
            // Cleared before the result is checked, so a failed destroy is not tried again by a
            // later call or by the destructor.
            set[slot] = nullptr;
            if (result != 0) {
                LogWrite1(result, "cudaEventDestroy NG", "E", __LINE__);
                ok = false;
            }
        }
    }
    return ok;
}

bool FieldEvents::HDA8Comp(int fieldMode, bool cpu) {
    if (cpu)
        return true;
    gpu::StreamHandle stream = nullptr;
    if (!GetStreamHtoD(&stream)) {
        LogWrite("GetStrmHD HDA8Comp NG", "E", __LINE__);
        return false;
    }
    // The same event is recorded again for each frame of this slot, and a wait applies to the most
    // recent record made before it.
    const int result = gpu::Device().EventRecord(hdA8_[SlotOf(fieldMode)], stream);
    if (result != 0) {
        LogWrite1(result, "eventRec HDA8Comp NG", "E", __LINE__);
        return false;
    }
    return true;
}

bool FieldEvents::KWaitHDA8(int fieldMode, bool cpu) {
    if (cpu)
        return true;
    gpu::StreamHandle stream = nullptr;
    if (!GetStreamK(&stream)) {
        LogWrite("GetStrmK KWaitHDA8 NG", "E", __LINE__);
        return false;
    }
    // This only queues the wait and does not block the thread. Kernels queued on the kernel stream
    // afterwards start once the upload that HDA8Comp marked for this slot is done.
    const int result = gpu::Device().StreamWaitEvent(stream, hdA8_[SlotOf(fieldMode)]);
    if (result != 0) {
        LogWrite1(result, "waitEvent KWaitHDA8 NG", "E", __LINE__);
        return false;
    }
    return true;
}

bool FieldEvents::YuvaToYuyvA8Comp(int fieldMode, bool cpu) {
    if (cpu)
        return true;
    gpu::StreamHandle stream = nullptr;
    if (!GetStreamK(&stream)) {
        LogWrite("GetStrmDH YuvaToYuyvA8Comp NG", "E", __LINE__);
        return false;
    }
    // Recorded on the kernel stream after the conversion work, so DHWaitK can hold this slot's
    // downloads behind it.
    const int result = gpu::Device().EventRecord(kYuvaToYuyvA8_[SlotOf(fieldMode)], stream);
    if (result != 0) {
        LogWrite1(result, "eventRec YuvaToYuyvA8Comp NG", "E", __LINE__);
        return false;
    }
    return true;
}

bool FieldEvents::DHWaitK(int fieldMode, bool cpu) {
    if (cpu)
        return true;
    gpu::StreamHandle stream = nullptr;
    if (!GetStreamDtoH(&stream)) {
        LogWrite("GetStrmDH DHWaitK NG", "E", __LINE__);
        return false;
    }
    // Downloads queued on the download stream after this wait cannot read the YUYV or A8 blocks
    // before the kernels have written them.
    const int result = gpu::Device().StreamWaitEvent(stream, kYuvaToYuyvA8_[SlotOf(fieldMode)]);
    if (result != 0) {
        LogWrite1(result, "waitEvent DHWaitK NG", "E", __LINE__);
        return false;
    }
    return true;
}

bool FieldEvents::DHA8Comp(int fieldMode, bool cpu) {
    if (cpu)
        return true;
    gpu::StreamHandle stream = nullptr;
    if (!GetStreamDtoH(&stream)) {
        LogWrite("GetStrmDH DHA8Comp NG", "E", __LINE__);
        return false;
    }
    const int result = gpu::Device().EventRecord(dhA8_[SlotOf(fieldMode)], stream);
    if (result != 0) {
        LogWrite1(result, "eventRec DHA8Comp NG", "E", __LINE__);
        return false;
    }
    return true;
}

bool FieldEvents::DHYuvComp(int fieldMode, bool cpu) {
    if (cpu)
        return true;
    gpu::StreamHandle stream = nullptr;
    if (!GetStreamDtoH(&stream)) {
        LogWrite("GetStrmDH DHYuvComp NG", "E", __LINE__);
        return false;
    }
    const int result = gpu::Device().EventRecord(dhYuyv_[SlotOf(fieldMode)], stream);
    if (result != 0) {
        LogWrite1(result, "eventRec DHYuvComp NG", "E", __LINE__);
        return false;
    }
    return true;
}

bool FieldEvents::CpuWaitDHA8(int fieldMode, bool cpu) {
    if (cpu)
        return true;
    // Blocks the calling thread until the download stream has passed the point where DHA8Comp last
    // recorded this slot's event.
    const int result = gpu::Device().EventSynchronize(dhA8_[SlotOf(fieldMode)]);
    if (result != 0) {
        LogWrite1(result, "eventSync CpuWaitDHA8 NG", "E", __LINE__);
        return false;
    }
    return true;
}

bool FieldEvents::CpuWaitDHYuyv(int fieldMode, bool cpu) {
    if (cpu)
        return true;
    // This is the same wait for the YUYV download, marked by DHYuvComp.
    const int result = gpu::Device().EventSynchronize(dhYuyv_[SlotOf(fieldMode)]);
    if (result != 0) {
        LogWrite1(result, "eventSync CpuWaitDHYuyv NG", "E", __LINE__);
        return false;
    }
    return true;
}
