/*
 * Implements the device interface in host memory, so that render code runs without a GPU.
 * Allocations come from aligned_alloc and are tracked by base address and a unique allocation
 * number. Streams are in-order queues, each with one worker thread; events are generation
 * counters; kernels run block by block through the KernelInfo's simBlock on a TBB parallel loop.
 * Every public call first passes Faulted, which counts it per DeviceOp and may return an injected
 * error. Queued copies and kernels note the textures and allocations they point into, and they
 * fail their stream if any of these is released before or while they run. Freeing memory waits
 * until every stream has drained before the bytes go back to the system.
 */
#include "gpu/SimDevice.h"

#include "gpu/KernelInfo.h"
#include "gpu/SimTexture.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace gpu {
namespace {
// This sizes the per-operation call counters and the fault table, one slot for each DeviceOp.
constexpr int kOpCount = static_cast<int>(DeviceOp::kCount);
// These are the entry names DriverFindEntry reports as present, unless the config lists a name as
// missing.
constexpr const char* kDriverEntries[] = {
    "cuInit",           "cuDriverGetVersion", "cuDeviceGet",         "cuCtxCreate_v2",
    "cuCtxPushCurrent", "cuCtxPopCurrent",    "cuCtxPushCurrent_v2", "cuCtxPopCurrent_v2",
};

// Example: 5000 rounded to 4096 gives (5000 + 4095) / 4096 * 4096 = 8192; a value that is already
// a multiple stays as it is.
std::size_t RoundUp(std::size_t value, std::size_t multiple) {
    return (value + multiple - 1) / multiple * multiple;
}

// Bytes per texel, used to check that a texture row fits its pitch. A format outside the switch
// counts as 4 bytes.
std::size_t ElementBytes(TextureFormat format) {
    switch (format) {
    case TextureFormat::kUnsigned8x4:
    case TextureFormat::kFloat32x1:
        return 4;
    case TextureFormat::kUnsigned8x1:
        return 1;
    case TextureFormat::kFloat32x4:
        return 16;
    }
    return 4;
}

// recorded counts EventRecord calls. completed is the highest of those generations whose marker
// has run on its stream. A waiter waits until completed reaches the value recorded had when it
// started waiting.
struct SimEvent {
    std::uint64_t recorded = 0;
    std::uint64_t completed = 0;
    int error = 0; // the stream's error when the last record completed
    unsigned flags = 0;
};

// What a queued copy or kernel reads and writes: texture objects and allocations (by base and
// allocation number, so that a block freed and made again at the same address does not count).
struct WorkRefs {
    std::vector<TextureHandle> textures;
    std::vector<std::pair<std::uintptr_t, std::uint64_t>> blocks;
};

// id comes from nextBlockId and differs for every allocation, even one made again at the same
// address.
struct Block {
    std::size_t bytes = 0;
    std::uint64_t id = 0;
};

// One in-order queue with its worker thread. Queued work starts only once submitted, which the
// device does at every synchronisation or query (as a driver may hold work back until then):
// work released under a kernel that is still queued is then caught every time, not only when
// the worker happens to be slow.
class SimStream {
public:
    SimStream() : worker_([this] { Run(); }) {}
    // Setting stop_ and submitting the whole queue lets the worker run everything still queued
    // before it exits, and join waits for that.
    ~SimStream() {
        {
            std::lock_guard<std::mutex> hold(lock_);
            stop_ = true;
            submitted_ = queue_.size();
        }
        workCv_.notify_all();
        worker_.join();
    }

    // `then` runs once `work` is done and the stream no longer counts it as pending, so that
    // whoever an event wakes sees the stream as the hardware would report it.
    void Enqueue(std::function<void()> work, std::function<void()> then = nullptr) {
        {
            std::lock_guard<std::mutex> hold(lock_);
            // submitted_ is left as it is, so the new item waits for the next Submit.
            queue_.push_back(Item{std::move(work), std::move(then)});
        }
        workCv_.notify_one();
    }
    // Lets everything queued so far start.
    void Submit() {
        {
            std::lock_guard<std::mutex> hold(lock_);
            // The whole queue length becomes startable. Run decrements the count on each pop, so
            // it always counts items at the front of the queue.
            submitted_ = queue_.size();
        }
        workCv_.notify_one();
    }
    // Call after submitting (the device submits every stream, so no wait hangs on another).
    void WaitIdle() {
        std::unique_lock<std::mutex> hold(lock_);
        idleCv_.wait(hold, [this] { return queue_.empty() && !busy_; });
    }
    bool Idle() {
        std::lock_guard<std::mutex> hold(lock_);
        return queue_.empty() && !busy_;
    }
    // A failed stream keeps its first error, reports it at every synchronisation and runs
    // nothing more, as a device does after a fault.
    int Error() const { return error_.load(); }
    // compare_exchange succeeds only while the error is 0, so the first error is kept and any
    // later one is dropped.
    void Fail(int error) {
        int expected = 0;
        error_.compare_exchange_strong(expected, error);
    }

private:
    void Run() {
        std::unique_lock<std::mutex> hold(lock_);
        for (;;) {
            // The worker wakes for submitted work, or for a stop once the queue is empty.
            workCv_.wait(hold, [this] { return submitted_ > 0 || (stop_ && queue_.empty()); });
            if (queue_.empty())
                return; // stopping, and everything queued has run
            Item item = std::move(queue_.front());
            queue_.pop_front();
            --submitted_;
            busy_ = true;
            // The lock is dropped while work runs, so Enqueue, Submit and Idle on other threads
            // are not blocked; busy_ keeps Idle false meanwhile.
            hold.unlock();
            if (item.work)
                item.work();
            hold.lock();
            busy_ = false;
            // Idle waiters are woken only when nothing is left queued, not after every item.
            if (queue_.empty())
                idleCv_.notify_all();
            // `then` also runs without the lock, so it can take eventLock and notify waiters
            // without holding this stream's lock.
            if (item.then) {
                hold.unlock();
                item.then();
                hold.lock();
            }
        }
    }

    std::mutex lock_;
    std::condition_variable workCv_;
    std::condition_variable idleCv_;
    struct Item {
        std::function<void()> work;
        std::function<void()> then;
    };
    std::deque<Item> queue_;
    std::size_t submitted_ = 0; // items at the front of the queue that may start
    bool busy_ = false;
    bool stop_ = false;
    std::atomic<int> error_{0};
    std::thread worker_; // last: starts once the rest is constructed
};

// The texture table is shared by every software device of the process (the fetch knows only
// the handle). Freed slots are reused oldest first.
struct TextureTable {
    // nextUnused hands out never-used slots first; freed slots are used only once all of them are
    // taken. generation rises with each allocation, so a reused slot gets a handle that differs
    // from its earlier one.
    std::mutex lock;
    std::deque<std::size_t> freeSlots;
    std::size_t nextUnused = 0;
    std::uint32_t generation = 0;
};

TextureTable& Textures() {
    static TextureTable table;
    return table;
}

// When every one of the sim::kTextureSlotCount slots is taken, this returns 0, and CreateTexture2D
// reports a memory allocation error. The desc is stored before the handle is published with
// release ordering.
TextureHandle AllocTextureSlot(const TextureDesc& desc) {
    TextureTable& table = Textures();
    std::lock_guard<std::mutex> hold(table.lock);
    std::size_t slot = 0;
    if (table.nextUnused < sim::kTextureSlotCount) {
        slot = table.nextUnused++;
    } else if (!table.freeSlots.empty()) {
        slot = table.freeSlots.front();
        table.freeSlots.pop_front();
    } else {
        return 0;
    }
    const TextureHandle handle = sim::MakeTextureHandle(++table.generation, slot);
    sim::textureSlots[slot].desc = desc;
    sim::textureSlots[slot].handle.store(handle, std::memory_order_release);
    return handle;
}

void FreeTextureSlot(TextureHandle handle) {
    // A handle that no longer resolves is ignored, so destroying a texture twice does not queue
    // its slot twice.
    if (!sim::ResolveTexture(handle))
        return;
    TextureTable& table = Textures();
    std::lock_guard<std::mutex> hold(table.lock);
    // The slot index is taken from the handle's low 16 bits.
    const std::size_t slot = handle & 0xFFFF;
    sim::textureSlots[slot].handle.store(0, std::memory_order_release);
    table.freeSlots.push_back(slot);
}

// nth is compared with the running call count, which is 1 on the first call; fromNthOn extends the
// fault to every later call.
struct Fault {
    bool active = false;
    int nth = 0;
    int error = 0;
    bool fromNthOn = false;
};
} // namespace

struct SimDevice::Impl {
    explicit Impl(Config c) : config(std::move(c)) {}

    Config config;
    std::array<std::atomic<int>, kOpCount> calls{};
    std::mutex faultLock;
    std::array<Fault, kOpCount> faults{};

    std::mutex driverLock;
    bool driverOpened = false;
    bool driverInitialized = false;
    // Each context is a heap int holding its device ordinal, and the handle is that int's address.
    // Only push_back touches this vector, so the handles stay valid while the device lives.
    // currentContexts keeps one stack per thread.
    std::vector<std::unique_ptr<int>> contexts;
    std::map<std::thread::id, std::vector<DriverContext>> currentContexts;

    std::mutex memoryLock;
    // The maps are keyed by base address, so BlockHolding can find the allocation holding any
    // address with upper_bound.
    std::map<std::uintptr_t, Block> deviceBlocks;
    std::map<std::uintptr_t, Block> hostBlocks;
    std::size_t deviceBytes = 0;
    std::size_t hostBytes = 0;
    std::uint64_t nextBlockId = 0;

    std::mutex objectLock;
    // The key is the raw pointer, which is also the handle given out.
    std::map<SimStream*, std::unique_ptr<SimStream>> streams;
    // Shared ownership lets queued lambdas keep an event after EventDestroy has removed it here.
    std::map<SimEvent*, std::shared_ptr<SimEvent>> events;
    std::set<TextureHandle> textures;

    std::mutex eventLock;
    std::condition_variable eventCv;

    // This is the sum of grid threads over every kernel that has finished.
    std::atomic<long long> threadsRun{0};

    // Counts the call; true (with the error) when a fault is due.
    bool Faulted(DeviceOp op, int* error) {
        // The call counts even when it then fails. Example: InjectFault(op, 3, e, false) fails
        // only the third call; with fromNthOn, the third and every later call fail.
        const int index = static_cast<int>(op);
        const int count = ++calls[index];
        std::lock_guard<std::mutex> hold(faultLock);
        const Fault& fault = faults[index];
        if (fault.active && (count == fault.nth || (fault.fromNthOn && count > fault.nth))) {
            *error = fault.error;
            return true;
        }
        return false;
    }

    SimStream* FindStream(StreamHandle handle) {
        std::lock_guard<std::mutex> hold(objectLock);
        auto it = streams.find(static_cast<SimStream*>(handle));
        return it == streams.end() ? nullptr : it->second.get();
    }
    std::shared_ptr<SimEvent> FindEvent(EventHandle handle) {
        std::lock_guard<std::mutex> hold(objectLock);
        auto it = events.find(static_cast<SimEvent*>(handle));
        return it == events.end() ? nullptr : it->second;
    }
    // The allocation of `blocks` holding [address, address + bytes), or end(). Caller holds
    // memoryLock.
    static std::map<std::uintptr_t, Block>::const_iterator
    BlockHolding(const std::map<std::uintptr_t, Block>& blocks, std::uintptr_t address,
                 std::size_t bytes) {
        // upper_bound finds the first base above the address, so its predecessor is the only
        // candidate. Example: a block at 1000 of 200 bytes gives offset 150 for address 1150; 50
        // bytes pass (50 <= 200 - 150), but 51 fail. The checks are ordered so that the
        // subtraction never underflows.
        auto it = blocks.upper_bound(address);
        if (it == blocks.begin())
            return blocks.end();
        --it;
        const std::size_t offset = address - it->first;
        if (offset > it->second.bytes || bytes > it->second.bytes - offset)
            return blocks.end();
        return it;
    }
    // True when [p, p + bytes) lies inside one device allocation.
    bool InDeviceMemory(const void* p, std::size_t bytes) {
        std::lock_guard<std::mutex> hold(memoryLock);
        return BlockHolding(deviceBlocks, reinterpret_cast<std::uintptr_t>(p), bytes) !=
               deviceBlocks.end();
    }
    // Notes each texture handle and each address inside a device or page-locked allocation
    // among `words` (a kernel's argument record, or a copy's two ends).
    WorkRefs CollectRefs(const std::uint64_t* words, std::size_t count) {
        // Every 8-byte word is tried. A word that happens to point into an allocation adds a
        // reference too, which can only make the liveness check stricter.
        WorkRefs refs;
        std::lock_guard<std::mutex> hold(memoryLock);
        for (std::size_t i = 0; i < count; ++i) {
            std::uint64_t word = words[i];
            // Only a live texture counts: padding in an argument record may hold any old
            // bytes, including what looks like a handle.
            if (const sim::TextureSlot* texture = sim::ResolveTexture(word)) {
                refs.textures.push_back(word);
                // The memory the texture views counts as read too.
                word = reinterpret_cast<std::uintptr_t>(texture->desc.base);
            }
            // Both maps count: page-locked blocks from HostAlloc are tracked, while memory from
            // anywhere else is not.
            for (const auto* blocks : {&deviceBlocks, &hostBlocks}) {
                const auto it = BlockHolding(*blocks, static_cast<std::uintptr_t>(word), 1);
                if (it != blocks->end())
                    refs.blocks.emplace_back(it->first, it->second.id);
            }
        }
        return refs;
    }
    // False once a texture or allocation the work uses has been destroyed or freed.
    bool RefsAlive(const WorkRefs& refs) {
        // Textures are checked before memoryLock is taken.
        for (TextureHandle texture : refs.textures)
            if (!sim::ResolveTexture(texture))
                return false;
        std::lock_guard<std::mutex> hold(memoryLock);
        // A base is alive only if it still carries the same id; an address reused by a later
        // allocation has a new id and counts as freed.
        for (const auto& [base, id] : refs.blocks) {
            auto device = deviceBlocks.find(base);
            auto host = hostBlocks.find(base);
            const bool alive = (device != deviceBlocks.end() && device->second.id == id) ||
                               (host != hostBlocks.end() && host->second.id == id);
            if (!alive)
                return false;
        }
        return true;
    }
    // Runs `work` on `stream` unless the stream has failed; work whose textures or memory went
    // away before or while it ran fails the stream instead, as the device reports a fault.
    void EnqueueChecked(SimStream* stream, WorkRefs refs, std::function<void()> work) {
        stream->Enqueue([this, stream, refs = std::move(refs), work = std::move(work)] {
            // Work on a failed stream is skipped without a trace; the error shows up at the next
            // synchronisation or query.
            if (stream->Error() != 0)
                return;
            if (!RefsAlive(refs)) {
                stream->Fail(kDeviceErrorLaunchFailure);
                return;
            }
            work();
            if (!RefsAlive(refs))
                stream->Fail(kDeviceErrorLaunchFailure);
        });
    }
    // Submits what every stream has queued: a synchronisation or query of one stream may
    // depend on another through events.
    void SubmitAll() {
        // Submitting happens under objectLock, so no stream can be destroyed while it is being
        // submitted.
        std::lock_guard<std::mutex> hold(objectLock);
        for (auto& entry : streams)
            entry.second->Submit();
    }
    // The stream pointers are copied first, and the waits happen without objectLock, so calls that
    // look up streams or events are not blocked while streams drain.
    void WaitAllStreams() {
        SubmitAll();
        std::vector<SimStream*> all;
        {
            std::lock_guard<std::mutex> hold(objectLock);
            for (auto& entry : streams)
                all.push_back(entry.first);
        }
        for (SimStream* stream : all)
            stream->WaitIdle();
    }
};

SimDevice::SimDevice() : SimDevice(Config{}) {}
SimDevice::SimDevice(Config config) : impl_(std::make_unique<Impl>(std::move(config))) {}

// Streams go first, so every queued item has run and stopped using memory before the allocations
// are freed. Texture slots are returned to the process-wide table.
SimDevice::~SimDevice() {
    {
        std::lock_guard<std::mutex> hold(impl_->objectLock);
        impl_->streams.clear(); // each drains its queue and joins its worker
    }
    for (auto& entry : impl_->deviceBlocks)
        std::free(reinterpret_cast<void*>(entry.first));
    for (auto& entry : impl_->hostBlocks)
        std::free(reinterpret_cast<void*>(entry.first));
    for (TextureHandle texture : impl_->textures)
        FreeTextureSlot(texture);
}

// This replaces any earlier fault for the operation. The call count is not reset, so nth counts
// from the device's first call of that operation.
void SimDevice::InjectFault(DeviceOp op, int nth, int error, bool fromNthOn) {
    std::lock_guard<std::mutex> hold(impl_->faultLock);
    impl_->faults[static_cast<int>(op)] = Fault{true, nth, error, fromNthOn};
}

void SimDevice::ClearFaults() {
    std::lock_guard<std::mutex> hold(impl_->faultLock);
    impl_->faults = {};
}

int SimDevice::CallCount(DeviceOp op) const {
    return impl_->calls[static_cast<int>(op)].load();
}

int SimDevice::TotalCalls() const {
    int total = 0;
    for (const auto& count : impl_->calls)
        total += count.load();
    return total;
}

std::size_t SimDevice::DeviceBytesInUse() const {
    std::lock_guard<std::mutex> hold(impl_->memoryLock);
    return impl_->deviceBytes;
}
std::size_t SimDevice::HostBytesInUse() const {
    std::lock_guard<std::mutex> hold(impl_->memoryLock);
    return impl_->hostBytes;
}
int SimDevice::LiveStreams() const {
    std::lock_guard<std::mutex> hold(impl_->objectLock);
    return static_cast<int>(impl_->streams.size());
}
int SimDevice::LiveEvents() const {
    std::lock_guard<std::mutex> hold(impl_->objectLock);
    return static_cast<int>(impl_->events.size());
}
int SimDevice::LiveTextures() const {
    std::lock_guard<std::mutex> hold(impl_->objectLock);
    return static_cast<int>(impl_->textures.size());
}
std::vector<unsigned> SimDevice::LiveEventFlags() const {
    std::lock_guard<std::mutex> hold(impl_->objectLock);
    std::vector<unsigned> flags;
    for (const auto& entry : impl_->events)
        flags.push_back(entry.second->flags);
    return flags;
}
long long SimDevice::ThreadsRun() const {
    return impl_->threadsRun.load();
}
void SimDevice::WaitIdle() {
    impl_->WaitAllStreams();
}

// ---- driver --------------------------------------------------------------------------------

int SimDevice::DriverOpen() {
    int error = 0;
    if (impl_->Faulted(DeviceOp::kDriverOpen, &error))
        return error;
    // Faulted runs before the presence check, so a fault can be injected even when no driver is
    // configured.
    if (!impl_->config.driverPresent)
        return ENOENT;
    std::lock_guard<std::mutex> hold(impl_->driverLock);
    impl_->driverOpened = true;
    return 0;
}

int SimDevice::DriverFindEntry(const char* name) {
    int error = 0;
    if (impl_->Faulted(DeviceOp::kDriverFindEntry, &error))
        return error;
    {
        std::lock_guard<std::mutex> hold(impl_->driverLock);
        // Entries can be looked up only after DriverOpen has succeeded; a null name gives EINVAL.
        if (!impl_->driverOpened || !name)
            return EINVAL;
    }
    // Missing entries are checked first, so the config can hide a name that kDriverEntries lists.
    for (const std::string& missing : impl_->config.missingEntries)
        if (missing == name)
            return ENOENT;
    for (const char* entry : kDriverEntries)
        if (std::strcmp(entry, name) == 0)
            return 0;
    return ENOENT;
}

int SimDevice::DriverInit(unsigned flags) {
    int error = 0;
    if (impl_->Faulted(DeviceOp::kDriverInit, &error))
        return error;
    // Only flags 0 are accepted.
    if (flags != 0)
        return kDriverErrorInvalidValue;
    std::lock_guard<std::mutex> hold(impl_->driverLock);
    impl_->driverInitialized = true;
    return kDriverSuccess;
}

int SimDevice::DriverGetVersion(int* version) {
    int error = 0;
    if (impl_->Faulted(DeviceOp::kDriverGetVersion, &error))
        return error;
    if (!version)
        return kDriverErrorInvalidValue;
    *version = impl_->config.driverVersion;
    return kDriverSuccess;
}

int SimDevice::DeviceGet(DriverDevice* device, int ordinal) {
    int error = 0;
    if (impl_->Faulted(DeviceOp::kDeviceGet, &error))
        return error;
    std::lock_guard<std::mutex> hold(impl_->driverLock);
    if (!impl_->driverInitialized)
        return kDriverErrorNotInitialized;
    if (!device)
        return kDriverErrorInvalidValue;
    // Valid ordinals run from 0 to deviceCount - 1, and the device handle is the ordinal itself.
    if (ordinal < 0 || ordinal >= impl_->config.deviceCount)
        return kDriverErrorInvalidDevice;
    *device = ordinal;
    return kDriverSuccess;
}

int SimDevice::CtxCreate(DriverContext* context, unsigned, DriverDevice device) {
    int error = 0;
    if (impl_->Faulted(DeviceOp::kCtxCreate, &error))
        return error;
    std::lock_guard<std::mutex> hold(impl_->driverLock);
    if (!impl_->driverInitialized)
        return kDriverErrorNotInitialized;
    if (!context)
        return kDriverErrorInvalidValue;
    if (device < 0 || device >= impl_->config.deviceCount)
        return kDriverErrorInvalidDevice;
    impl_->contexts.push_back(std::make_unique<int>(device));
    *context = impl_->contexts.back().get();
    // A new context becomes current on the creating thread, as the driver's does.
    impl_->currentContexts[std::this_thread::get_id()].push_back(*context);
    return kDriverSuccess;
}

int SimDevice::CtxPushCurrent(DriverContext context) {
    int error = 0;
    if (impl_->Faulted(DeviceOp::kCtxPushCurrent, &error))
        return error;
    std::lock_guard<std::mutex> hold(impl_->driverLock);
    const bool known = std::any_of(impl_->contexts.begin(), impl_->contexts.end(),
                                   [&](const auto& c) { return c.get() == context; });
    if (!known)
        return kDriverErrorInvalidContext;
    // Each thread has its own stack, so a context pushed on one thread cannot be popped from
    // another.
    impl_->currentContexts[std::this_thread::get_id()].push_back(context);
    return kDriverSuccess;
}

int SimDevice::CtxPopCurrent(DriverContext* context) {
    int error = 0;
    if (impl_->Faulted(DeviceOp::kCtxPopCurrent, &error))
        return error;
    std::lock_guard<std::mutex> hold(impl_->driverLock);
    auto& stack = impl_->currentContexts[std::this_thread::get_id()];
    // Popping with nothing current on this thread gives an invalid context error.
    if (stack.empty())
        return kDriverErrorInvalidContext;
    if (context)
        *context = stack.back();
    stack.pop_back();
    return kDriverSuccess;
}

// ---- device query ---------------------------------------------------------------------------

int SimDevice::GetDeviceCount(int* count) {
    int error = 0;
    if (impl_->Faulted(DeviceOp::kGetDeviceCount, &error))
        return error;
    if (!count)
        return kDeviceErrorInvalidValue;
    *count = impl_->config.deviceCount;
    return kDeviceSuccess;
}

int SimDevice::GetDeviceProperties(DeviceProperties* properties, int device) {
    int error = 0;
    if (impl_->Faulted(DeviceOp::kGetDeviceProperties, &error))
        return error;
    if (!properties)
        return kDeviceErrorInvalidValue;
    if (device < 0 || device >= impl_->config.deviceCount)
        return kDeviceErrorInvalidDevice;
    *properties = DeviceProperties{};
    std::snprintf(properties->name, sizeof properties->name, "Software GPU");
    properties->major = impl_->config.major;
    properties->minor = impl_->config.minor;
    properties->totalGlobalMem = impl_->config.memoryBytes;
    properties->textureAlignment = kTextureAlignment;
    properties->texturePitchAlignment = kTexturePitchAlignment;
    // The thread limit follows the compute capability major, matching the check in LaunchKernel:
    // 1024 from major 2, otherwise 512.
    properties->maxThreadsPerBlock = impl_->config.major >= 2 ? 1024 : 512;
    return kDeviceSuccess;
}

// ---- streams and events --------------------------------------------------------------------

int SimDevice::StreamCreate(StreamHandle* stream) {
    int error = 0;
    if (impl_->Faulted(DeviceOp::kStreamCreate, &error))
        return error;
    if (!stream)
        return kDeviceErrorInvalidValue;
    // The stream and its worker thread are made before objectLock is taken.
    auto created = std::make_unique<SimStream>();
    SimStream* raw = created.get();
    std::lock_guard<std::mutex> hold(impl_->objectLock);
    impl_->streams.emplace(raw, std::move(created));
    *stream = raw;
    return kDeviceSuccess;
}

int SimDevice::StreamDestroy(StreamHandle stream) {
    int error = 0;
    if (impl_->Faulted(DeviceOp::kStreamDestroy, &error))
        return error;
    std::unique_ptr<SimStream> owned;
    {
        std::lock_guard<std::mutex> hold(impl_->objectLock);
        auto it = impl_->streams.find(static_cast<SimStream*>(stream));
        if (it == impl_->streams.end())
            return kDeviceErrorInvalidResourceHandle;
        // The stream is moved out under the lock but destroyed after releasing it, so draining its
        // queue does not hold objectLock, which SubmitAll and FindStream need.
        owned = std::move(it->second);
        impl_->streams.erase(it);
    }
    owned.reset(); // runs what is queued, then ends the worker
    return kDeviceSuccess;
}

int SimDevice::StreamSynchronize(StreamHandle stream) {
    int error = 0;
    if (impl_->Faulted(DeviceOp::kStreamSynchronize, &error))
        return error;
    SimStream* found = impl_->FindStream(stream);
    if (!found)
        return kDeviceErrorInvalidResourceHandle;
    // Every stream is submitted, not only this one: its queue may wait on an event recorded in
    // another stream, whose work would otherwise never start.
    impl_->SubmitAll();
    found->WaitIdle();
    // This is the stream's first error, or 0 when none occurred.
    return found->Error();
}

int SimDevice::StreamQuery(StreamHandle stream) {
    int error = 0;
    if (impl_->Faulted(DeviceOp::kStreamQuery, &error))
        return error;
    SimStream* found = impl_->FindStream(stream);
    if (!found)
        return kDeviceErrorInvalidResourceHandle;
    impl_->SubmitAll();
    if (const int failed = found->Error())
        return failed;
    // The stream is not ready while any item is queued or running.
    return found->Idle() ? kDeviceSuccess : kDeviceErrorNotReady;
}

int SimDevice::StreamWaitEvent(StreamHandle stream, EventHandle event) {
    int error = 0;
    if (impl_->Faulted(DeviceOp::kStreamWaitEvent, &error))
        return error;
    SimStream* found = impl_->FindStream(stream);
    std::shared_ptr<SimEvent> waited = impl_->FindEvent(event);
    if (!found || !waited)
        return kDeviceErrorInvalidResourceHandle;
    std::uint64_t target = 0;
    {
        std::lock_guard<std::mutex> hold(impl_->eventLock);
        // The target is taken at the time of the call: only records made before it are waited for.
        // An event never recorded gives 0, and the wait passes at once.
        target = waited->recorded;
    }
    Impl* impl = impl_.get();
    found->Enqueue([impl, found, waited, target] {
        std::unique_lock<std::mutex> hold(impl->eventLock);
        // Waiting blocks only this stream's worker; other streams keep running.
        impl->eventCv.wait(hold, [&] { return waited->completed >= target; });
        // Work after a failed producer would read what it never wrote.
        if (waited->error != 0)
            found->Fail(waited->error);
    });
    return kDeviceSuccess;
}

int SimDevice::EventCreate(EventHandle* event, unsigned flags) {
    int error = 0;
    if (impl_->Faulted(DeviceOp::kEventCreate, &error))
        return error;
    if (!event)
        return kDeviceErrorInvalidValue;
    auto created = std::make_shared<SimEvent>();
    created->flags = flags;
    std::lock_guard<std::mutex> hold(impl_->objectLock);
    impl_->events.emplace(created.get(), created);
    *event = created.get();
    return kDeviceSuccess;
}

int SimDevice::EventDestroy(EventHandle event) {
    int error = 0;
    if (impl_->Faulted(DeviceOp::kEventDestroy, &error))
        return error;
    std::lock_guard<std::mutex> hold(impl_->objectLock);
    // Work still queued keeps its own reference to the event.
    return impl_->events.erase(static_cast<SimEvent*>(event)) ? kDeviceSuccess
                                                              : kDeviceErrorInvalidResourceHandle;
}

int SimDevice::EventRecord(EventHandle event, StreamHandle stream) {
    int error = 0;
    if (impl_->Faulted(DeviceOp::kEventRecord, &error))
        return error;
    SimStream* found = impl_->FindStream(stream);
    std::shared_ptr<SimEvent> recorded = impl_->FindEvent(event);
    if (!found || !recorded)
        return kDeviceErrorInvalidResourceHandle;
    std::uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> hold(impl_->eventLock);
        // Each record gets the next generation number of its event.
        generation = ++recorded->recorded;
    }
    Impl* impl = impl_.get();
    // The marker has no work, so its `then` runs after everything queued before it. It stores the
    // stream's error at that point, and max keeps completed from going back when records on two
    // streams finish out of order.
    found->Enqueue(nullptr, [impl, found, recorded, generation] {
        {
            std::lock_guard<std::mutex> hold(impl->eventLock);
            recorded->completed = std::max(recorded->completed, generation);
            recorded->error = found->Error();
        }
        impl->eventCv.notify_all();
    });
    return kDeviceSuccess;
}

int SimDevice::EventSynchronize(EventHandle event) {
    int error = 0;
    if (impl_->Faulted(DeviceOp::kEventSynchronize, &error))
        return error;
    std::shared_ptr<SimEvent> waited = impl_->FindEvent(event);
    if (!waited)
        return kDeviceErrorInvalidResourceHandle;
    impl_->SubmitAll();
    std::unique_lock<std::mutex> hold(impl_->eventLock);
    // The target is read under eventLock, so a record made after this point is not waited for.
    const std::uint64_t target = waited->recorded;
    impl_->eventCv.wait(hold, [&] { return waited->completed >= target; });
    // This is the error stored by the last completed record, 0 after a clean run.
    return waited->error;
}

// ---- memory --------------------------------------------------------------------------------

int SimDevice::HostAlloc(void** pointer, std::size_t bytes, unsigned) {
    int error = 0;
    if (impl_->Faulted(DeviceOp::kHostAlloc, &error))
        return error;
    if (!pointer || bytes == 0)
        return kDeviceErrorInvalidValue;
    // aligned_alloc needs a size that is a multiple of the alignment, so the size is rounded up,
    // but only the requested bytes are tracked: 5000 allocates 8192 and counts 5000.
    void* allocated = std::aligned_alloc(4096, RoundUp(bytes, 4096));
    if (!allocated)
        return kDeviceErrorMemoryAllocation;
    std::lock_guard<std::mutex> hold(impl_->memoryLock);
    impl_->hostBlocks.emplace(reinterpret_cast<std::uintptr_t>(allocated),
                              Block{bytes, ++impl_->nextBlockId});
    impl_->hostBytes += bytes;
    *pointer = allocated;
    return kDeviceSuccess;
}

int SimDevice::FreeHost(void* pointer) {
    int error = 0;
    if (impl_->Faulted(DeviceOp::kFreeHost, &error))
        return error;
    // A null pointer frees successfully.
    if (!pointer)
        return kDeviceSuccess;
    {
        std::lock_guard<std::mutex> hold(impl_->memoryLock);
        auto it = impl_->hostBlocks.find(reinterpret_cast<std::uintptr_t>(pointer));
        if (it == impl_->hostBlocks.end())
            return kDeviceErrorInvalidValue;
        // The block is unregistered first, so RefsAlive in queued copies sees it gone before the
        // memory is released.
        impl_->hostBytes -= it->second.bytes;
        impl_->hostBlocks.erase(it);
    }
    // Gone at once: queued copies of it fail. The memory itself goes once they have stopped.
    impl_->WaitAllStreams();
    std::free(pointer);
    return kDeviceSuccess;
}

int SimDevice::MallocPitch(void** pointer, std::size_t* pitch, std::size_t widthBytes,
                           std::size_t height) {
    int error = 0;
    if (impl_->Faulted(DeviceOp::kMallocPitch, &error))
        return error;
    if (!pointer || !pitch || widthBytes == 0 || height == 0)
        return kDeviceErrorInvalidValue;
    // Example: kPitchAlignment applied to 1921 bytes rounds up to the next multiple; the row pitch
    // is returned to the caller.
    const std::size_t rowPitch = RoundUp(widthBytes, kPitchAlignment);
    // Dividing before multiplying keeps rowPitch * height from overflowing size_t.
    if (height > impl_->config.memoryBytes / rowPitch)
        return kDeviceErrorMemoryAllocation;
    const std::size_t bytes = rowPitch * height;
    {
        std::lock_guard<std::mutex> hold(impl_->memoryLock);
        // The budget is reserved under the lock before allocating, so concurrent calls cannot both
        // pass the limit; the reservation is undone if the allocation fails.
        if (bytes > impl_->config.memoryBytes - impl_->deviceBytes)
            return kDeviceErrorMemoryAllocation;
        impl_->deviceBytes += bytes;
    }
    void* allocated = std::aligned_alloc(kPitchAlignment, bytes);
    std::lock_guard<std::mutex> hold(impl_->memoryLock);
    if (!allocated) {
        impl_->deviceBytes -= bytes;
        return kDeviceErrorMemoryAllocation;
    }
    // Fresh device memory is not cleared: pixels a kernel misses stay visible as garbage.
    std::memset(allocated, 0xCD, bytes);
    impl_->deviceBlocks.emplace(reinterpret_cast<std::uintptr_t>(allocated),
                                Block{bytes, ++impl_->nextBlockId});
    *pointer = allocated;
    *pitch = rowPitch;
    return kDeviceSuccess;
}

int SimDevice::Free(void* pointer) {
    int error = 0;
    if (impl_->Faulted(DeviceOp::kFree, &error))
        return error;
    if (!pointer)
        return kDeviceSuccess;
    {
        std::lock_guard<std::mutex> hold(impl_->memoryLock);
        auto it = impl_->deviceBlocks.find(reinterpret_cast<std::uintptr_t>(pointer));
        if (it == impl_->deviceBlocks.end())
            return kDeviceErrorInvalidValue;
        impl_->deviceBytes -= it->second.bytes;
        impl_->deviceBlocks.erase(it);
    }
    // Gone at once: queued work that uses it fails. The memory itself goes once the streams
    // have stopped.
    impl_->WaitAllStreams();
    std::free(pointer);
    return kDeviceSuccess;
}

int SimDevice::Memcpy2DAsync(void* dst, std::size_t dstPitch, const void* src, std::size_t srcPitch,
                             std::size_t widthBytes, std::size_t height, MemcpyKind kind,
                             StreamHandle stream) {
    int error = 0;
    if (impl_->Faulted(DeviceOp::kMemcpy2DAsync, &error))
        return error;
    SimStream* found = impl_->FindStream(stream);
    if (!found)
        return kDeviceErrorInvalidResourceHandle;
    if (kind != MemcpyKind::kHostToDevice && kind != MemcpyKind::kDeviceToHost)
        return kDeviceErrorInvalidMemcpyDirection;
    // Pitch checks come before the empty-copy shortcut, so a bad pitch fails even for a zero-size
    // copy.
    if (widthBytes > dstPitch || widthBytes > srcPitch)
        return kDeviceErrorInvalidPitchValue;
    if (widthBytes == 0 || height == 0)
        return kDeviceSuccess;
    if (!dst || !src)
        return kDeviceErrorInvalidValue;
    // The last row starts at pitch * (height - 1) and needs only widthBytes: pitch 2048, width
    // 1920 and height 3 give 4096 + 1920 = 6016.
    const std::size_t dstSpan = dstPitch * (height - 1) + widthBytes;
    const std::size_t srcSpan = srcPitch * (height - 1) + widthBytes;
    // The device end must hold the whole span, and the host end must not start in device memory.
    const bool ok = kind == MemcpyKind::kHostToDevice
                        ? impl_->InDeviceMemory(dst, dstSpan) && !impl_->InDeviceMemory(src, 1)
                        : impl_->InDeviceMemory(src, srcSpan) && !impl_->InDeviceMemory(dst, 1);
    if (!ok)
        return kDeviceErrorInvalidValue;
    // Both ends are collected, so freeing either one before the copy runs fails the stream.
    const std::uint64_t ends[] = {reinterpret_cast<std::uintptr_t>(dst),
                                  reinterpret_cast<std::uintptr_t>(src)};
    // Pointers, pitches and sizes are captured by value, so the caller's arguments are not needed
    // later.
    impl_->EnqueueChecked(found, impl_->CollectRefs(ends, 2), [=] {
        auto* to = static_cast<std::uint8_t*>(dst);
        const auto* from = static_cast<const std::uint8_t*>(src);
        for (std::size_t row = 0; row < height; ++row)
            std::memcpy(to + row * dstPitch, from + row * srcPitch, widthBytes);
    });
    return kDeviceSuccess;
}

// ---- textures ------------------------------------------------------------------------------

int SimDevice::CreateTexture2D(TextureHandle* texture, const TextureDesc& desc,
                               std::size_t* offset) {
    int error = 0;
    if (impl_->Faulted(DeviceOp::kCreateTexture2D, &error))
        return error;
    if (!texture || !offset)
        return kDeviceErrorInvalidValue;
    *texture = 0;
    *offset = 0;
    const std::size_t element = ElementBytes(desc.format);
    // Width and height must each lie in 1..65536.
    if (desc.width <= 0 || desc.height <= 0 || desc.width > 65536 || desc.height > 65536)
        return kDeviceErrorInvalidValue;
    const std::size_t rowBytes = static_cast<std::size_t>(desc.width) * element;
    // The pitch must hold a full row and be a multiple of kTexturePitchAlignment.
    if (desc.pitchBytes < rowBytes || desc.pitchBytes % kTexturePitchAlignment != 0)
        return kDeviceErrorInvalidPitchValue;
    // Linear filtering returns floats only: 8-bit texels must be read normalised.
    const bool eightBit =
        desc.format == TextureFormat::kUnsigned8x4 || desc.format == TextureFormat::kUnsigned8x1;
    if (eightBit && desc.filterMode == TextureFilterMode::kLinear &&
        desc.readMode == TextureReadMode::kElementType)
        return kDeviceErrorInvalidValue;
    // The span is computed as for copies: the full pitch for every row except the last, plus one
    // row's bytes.
    const std::size_t span = desc.pitchBytes * static_cast<std::size_t>(desc.height - 1) + rowBytes;
    if (!impl_->InDeviceMemory(desc.base, span))
        return kDeviceErrorInvalidValue;
    *offset = reinterpret_cast<std::uintptr_t>(desc.base) % kTextureAlignment;
    if (*offset != 0)
        return kDeviceSuccess;
    const TextureHandle created = AllocTextureSlot(desc);
    if (created == 0)
        return kDeviceErrorMemoryAllocation;
    // The handle is noted in this device's set, so DestroyTexture and the destructor can release
    // it.
    std::lock_guard<std::mutex> hold(impl_->objectLock);
    impl_->textures.insert(created);
    *texture = created;
    return kDeviceSuccess;
}

int SimDevice::DestroyTexture(TextureHandle texture) {
    int error = 0;
    if (impl_->Faulted(DeviceOp::kDestroyTexture, &error))
        return error;
    std::lock_guard<std::mutex> hold(impl_->objectLock);
    // An unknown or already destroyed handle gives invalid value, without touching the slot table.
    if (impl_->textures.erase(texture) == 0)
        return kDeviceErrorInvalidValue;
    // Invalid at once: a queued kernel that samples it fails its stream.
    FreeTextureSlot(texture);
    return kDeviceSuccess;
}

// ---- kernels -------------------------------------------------------------------------------

int SimDevice::LaunchKernel(const KernelInfo& kernel, Dim3 grid, Dim3 block, unsigned sharedBytes,
                            StreamHandle stream, const void* args) {
    int error = 0;
    if (impl_->Faulted(DeviceOp::kLaunchKernel, &error))
        return error;
    SimStream* found = impl_->FindStream(stream);
    if (!found)
        return kDeviceErrorInvalidResourceHandle;
    // Example: a 32 x 32 x 1 block has 1024 threads and passes only when major is 2 or more.
    const unsigned long long maxThreads = impl_->config.major >= 2 ? 1024 : 512;
    const unsigned long long threads = static_cast<unsigned long long>(block.x) * block.y * block.z;
    if (block.x == 0 || block.y == 0 || block.z == 0 || block.x > 1024 || block.y > 1024 ||
        block.z > 64 || threads > maxThreads)
        return kDeviceErrorInvalidConfiguration;
    if (grid.x == 0 || grid.y == 0 || grid.z == 0 || grid.x > 0x7fffffffu || grid.y > 65535 ||
        grid.z > 65535)
        return kDeviceErrorInvalidConfiguration;
    if (sharedBytes > 48 * 1024)
        return kDeviceErrorInvalidValue;
    // A kernel without a host function, or with missing arguments, fails at launch and is never
    // queued.
    if (!kernel.simBlock || (kernel.argsSize > 0 && !args))
        return kDeviceErrorLaunchFailure;

    // The record is rounded up to whole 8-byte words and zero-filled, so CollectRefs reads nothing
    // beyond the arguments: 20 bytes give 3 words with the last 4 bytes zero. Copying at launch
    // lets the caller reuse its argument struct at once.
    auto record = std::make_shared<std::vector<std::uint64_t>>((kernel.argsSize + 7) / 8);
    if (kernel.argsSize > 0)
        std::memcpy(record->data(), args, kernel.argsSize);
    const SimBlockFn run = kernel.simBlock;
    Impl* impl = impl_.get();
    // References are gathered at launch, so a release between launch and run is caught.
    WorkRefs refs = impl->CollectRefs(record->data(), record->size());
    impl->EnqueueChecked(found, std::move(refs), [=] {
        // Block numbers are decoded z, then y, then x. Example: grid 4 x 3 x 2 has 12 blocks per
        // plane; b = 17 gives z = 1, inPlane 5, y = 1, x = 1.
        const long long blocksPerPlane = static_cast<long long>(grid.x) * grid.y;
        const long long blockCount = blocksPerPlane * grid.z;
        // Blocks run in parallel and in no fixed order.
        tbb::parallel_for(tbb::blocked_range<long long>(0, blockCount),
                          [&](const tbb::blocked_range<long long>& range) {
                              for (long long b = range.begin(); b != range.end(); ++b) {
                                  Dim3 index;
                                  index.z = static_cast<unsigned>(b / blocksPerPlane);
                                  const long long inPlane = b % blocksPerPlane;
                                  index.y = static_cast<unsigned>(inPlane / grid.x);
                                  index.x = static_cast<unsigned>(inPlane % grid.x);
                                  // The shared record lives as long as the queued lambda, so every
                                  // block reads the same copy of the arguments.
                                  run(record->data(), grid, block, index);
                              }
                          });
        // The thread count is added only after every block has run.
        impl->threadsRun += blockCount * static_cast<long long>(threads);
    });
    return kDeviceSuccess;
}

} // namespace gpu
