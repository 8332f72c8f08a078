// The process-wide GPU context: initialisation on the software device's configurations, the real
// device on a machine without a driver, push and pop, and the one-way switch to CPU mode.
#include "GpuTestSupport.h"

#include "gpu/CudaContext.h"
#include "gpu/Streams.h"
#include "log/Log.h"

using gpu::DeviceOp;
using gpu::SimDevice;
using gputest::InstallSim;
using gputest::LogFolder;

// No software device is installed, so initialisation tries the real driver. On a machine without
// one, it logs the library load failure and then the switch.
TEST(GpuContext, RealDeviceWithoutDriverSettlesInCpuMode) {
    LogFolder log;
    EXPECT_FALSE(InitCudaCtx());
    EXPECT_TRUE(IsCpuMode());
    EXPECT_FALSE(IsGpuActive());
    const auto messages = log.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0].find("LoadLibrary NG"), std::string::npos) << messages[0];
    EXPECT_EQ(messages[1], "CUDA->CPU");
    // Later render jobs return at once, without a further line.
    EXPECT_FALSE(InitCudaCtx());
    EXPECT_EQ(log.Messages().size(), 2u);
}

TEST(GpuContext, SoftwareDeviceInitialisesAndLogsItsValues) {
    LogFolder log;
    InstallSim();
    ASSERT_TRUE(InitCudaCtx());
    EXPECT_TRUE(IsGpuActive());
    // Once initialised, repeated calls succeed and log nothing.
    EXPECT_TRUE(InitCudaCtx()); // idempotent
    EXPECT_TRUE(log.Messages().empty());
    // Writing any report makes the log emit the device line first, which DeviceLine then finds.
    LogWrite("probe", "E", 1);
    // The S field's sign depends on the SIMD level found at runtime: +42 when GetSimdLevel returns
    // 2, -42 otherwise.
    const int s = GetSimdLevel() == 2 ? 42 : -42;
    EXPECT_EQ(log.DeviceLine(), "S" + std::to_string(s) + " V13000 D1 CC7.5");
    gpu::StreamHandle k = nullptr, hd = nullptr, dh = nullptr;
    // The three streams must all exist and be distinct, so kernel, upload and download work can
    // overlap.
    EXPECT_TRUE(GetStreamK(&k) && GetStreamHtoD(&hd) && GetStreamDtoH(&dh));
    EXPECT_TRUE(k && hd && dh && k != hd && hd != dh);
    EXPECT_TRUE(StreamSyncAll(false));
}

// A faultNth of 0 means no fault is injected, and faultOp is then ignored. gpuActive is the
// expected result of initialisation.
struct InitCase {
    const char* name;
    SimDevice::Config config;
    DeviceOp faultOp;
    int faultNth;
    int faultError;
    bool gpuActive;
    std::vector<std::string> expected; // the log, oldest first
};

// Lets googletest print a failing case by its name instead of as raw bytes.
void PrintTo(const InitCase& c, std::ostream* os) {
    *os << c.name;
}

class GpuContextInit : public ::testing::TestWithParam<InitCase> {};

TEST_P(GpuContextInit, LogsAndSettles) {
    LogFolder log;
    const InitCase& c = GetParam();
    SimDevice* sim = InstallSim(c.config);
    if (c.faultNth > 0)
        sim->InjectFault(c.faultOp, c.faultNth, c.faultError);
    EXPECT_EQ(InitCudaCtx(), c.gpuActive);
    EXPECT_EQ(IsGpuActive(), c.gpuActive);
    EXPECT_EQ(IsCpuMode(), !c.gpuActive);
    EXPECT_EQ(log.Messages(), c.expected);
    if (!c.gpuActive) {
        // Streams made before the failure were destroyed.
        EXPECT_EQ(sim->LiveStreams(), 0);
        // Once in CPU mode, initialisation never touches the driver again.
        const int calls = sim->TotalCalls();
        EXPECT_FALSE(InitCudaCtx());
        EXPECT_EQ(sim->TotalCalls(), calls);
    }
}

// Each helper starts from the software device's default configuration and changes one aspect.
SimDevice::Config WithMissing(std::vector<std::string> missing) {
    SimDevice::Config config;
    config.missingEntries = std::move(missing);
    return config;
}
SimDevice::Config WithDevices(int count, int major, int minor) {
    SimDevice::Config config;
    config.deviceCount = count;
    config.major = major;
    config.minor = minor;
    return config;
}
SimDevice::Config WithoutDriver() {
    SimDevice::Config config;
    config.driverPresent = false;
    return config;
}

// The driver's version query is optional, so NoVersionQuery still ends active, while the other
// missing entries fail. Devices need capability 7.5 or newer: 7.2 fails, but 7.5 and 8.6 pass. The
// Old Device line logs the major number. The stream cases show creation order kernel, HtoD, DtoH,
// because the second and third creations fail HtoD and DtoH respectively.
INSTANTIATE_TEST_SUITE_P(
    Configurations, GpuContextInit,
    ::testing::Values(
        InitCase{"NoDriver",
                 WithoutDriver(),
                 DeviceOp::kCount,
                 0,
                 0,
                 false,
                 {"2 LoadLibrary NG", "CUDA->CPU"}},
        InitCase{"NoVersionQuery",
                 WithMissing({"cuDriverGetVersion"}),
                 DeviceOp::kCount,
                 0,
                 0,
                 true,
                 {}},
        InitCase{"NoCtxCreate",
                 WithMissing({"cuCtxCreate_v2"}),
                 DeviceOp::kCount,
                 0,
                 0,
                 false,
                 {"2 GetProc2 NG", "CUDA->CPU"}},
        InitCase{"NoPushCurrent",
                 WithMissing({"cuCtxPushCurrent"}),
                 DeviceOp::kCount,
                 0,
                 0,
                 false,
                 {"2 GetProc NG", "CUDA->CPU"}},
        InitCase{"InitFails", {}, DeviceOp::kDriverInit, 1, 3, false, {"3 cuInit NG", "CUDA->CPU"}},
        InitCase{"NoDevice",
                 WithDevices(0, 7, 5),
                 DeviceOp::kCount,
                 0,
                 0,
                 false,
                 {"0 No CUDA Device", "CUDA->CPU"}},
        InitCase{"OldDevice",
                 WithDevices(1, 1, 3),
                 DeviceOp::kCount,
                 0,
                 0,
                 false,
                 {"1 Old Device", "CUDA->CPU"}},
        // The kernels are built for 7.5 (plus PTX for newer devices): older ones cannot run them.
        InitCase{"Capability20",
                 WithDevices(2, 2, 0),
                 DeviceOp::kCount,
                 0,
                 0,
                 false,
                 {"2 Old Device", "CUDA->CPU"}},
        InitCase{"Capability72",
                 WithDevices(1, 7, 2),
                 DeviceOp::kCount,
                 0,
                 0,
                 false,
                 {"7 Old Device", "CUDA->CPU"}},
        InitCase{"Capability75", WithDevices(2, 7, 5), DeviceOp::kCount, 0, 0, true, {}},
        InitCase{"Capability86", WithDevices(1, 8, 6), DeviceOp::kCount, 0, 0, true, {}},
        InitCase{"PropertiesFail",
                 {},
                 DeviceOp::kGetDeviceProperties,
                 1,
                 10,
                 false,
                 {"10 GetDeviceProp NG", "CUDA->CPU"}},
        InitCase{
            "ContextFails", {}, DeviceOp::kCtxCreate, 1, 2, false, {"2 CtxCreate NG", "CUDA->CPU"}},
        InitCase{"SecondStreamFails",
                 {},
                 DeviceOp::kStreamCreate,
                 2,
                 2,
                 false,
                 {"2 StreamCreateHtoD NG", "CUDA->CPU"}},
        InitCase{"ThirdStreamFails",
                 {},
                 DeviceOp::kStreamCreate,
                 3,
                 2,
                 false,
                 {"2 StreamCreateDtoH NG", "CUDA->CPU"}},
        InitCase{"PushFails",
                 {},
                 DeviceOp::kCtxPushCurrent,
                 1,
                 201,
                 false,
                 {"201 PushCtx NG", "CUDA->CPU"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Without the version query the driver version stays -1 in the device line, and initialisation
// still succeeds.
TEST(GpuContext, DriverWithoutVersionQueryKeepsVersionUnset) {
    LogFolder log;
    InstallSim(WithMissing({"cuDriverGetVersion"}));
    ASSERT_TRUE(InitCudaCtx());
    LogWrite("probe", "E", 1);
    EXPECT_NE(log.DeviceLine().find(" V-1 D1 CC7.5"), std::string::npos) << log.DeviceLine();
}

TEST(GpuContext, PushAndPopWithoutContext) {
    LogFolder log;
    InstallSim(WithDevices(0, 7, 5));
    EXPECT_FALSE(InitCudaCtx());
    // There is no context, so push fails without a log line. Pop does log "CtxNotValid Pop".
    EXPECT_FALSE(AutoPush()); // silently: there is nothing to push
    EXPECT_FALSE(AutoPop());
    EXPECT_EQ(log.Messages().back(), "CtxNotValid Pop");
}

TEST(GpuContext, FailedPopSwitchesToCpu) {
    LogFolder log;
    SimDevice* sim = InstallSim();
    ASSERT_TRUE(InitCudaCtx());
    ASSERT_TRUE(AutoPush());
    // Counting the pops made so far targets the very next pop, whatever initialisation and
    // AutoPush did before.
    sim->InjectFault(DeviceOp::kCtxPopCurrent, sim->CallCount(DeviceOp::kCtxPopCurrent) + 1, 201);
    EXPECT_FALSE(AutoPop());
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"201 PopCtx NG", "CUDA->CPU"}));
    EXPECT_FALSE(IsGpuActive());
}

TEST(GpuContext, SwitchToCpuLogsOnce) {
    LogFolder log;
    InstallSim();
    ASSERT_TRUE(InitCudaCtx());
    // The switch happens once. The second call finds CPU mode already set and neither logs nor
    // fails.
    SwitchToCpu();
    SwitchToCpu();
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"CUDA=>CPU"});
    EXPECT_FALSE(IsGpuActive());
    EXPECT_FALSE(InitCudaCtx());
}

TEST(GpuContext, StreamsWithoutContextAreNotValid) {
    LogFolder log;
    InstallSim(WithoutDriver());
    EXPECT_FALSE(InitCudaCtx());
    gpu::StreamHandle stream = nullptr;
    EXPECT_FALSE(GetStreamK(&stream));
    EXPECT_FALSE(GetStreamDtoH(&stream));
    EXPECT_FALSE(StreamSyncAll(false));
    // With no context, the argument true turns the missing stream into success. Across the six
    // calls, five lines are logged.
    EXPECT_TRUE(StreamSyncAll(true));
    EXPECT_FALSE(FlushHtoD(false));
    EXPECT_TRUE(FlushHtoD(true));
    const auto m = log.Messages();
    EXPECT_EQ(std::vector<std::string>(m.end() - 5, m.end()),
              (std::vector<std::string>{"StreamK Not Valid", "StreamDtoH Not Valid",
                                        "StreamHtoD Not Valid", "StreamHtoD Not Valid",
                                        "GetStream FlushHtoD NG"}));
}

TEST(GpuContext, StreamSyncStopsAtFirstError) {
    LogFolder log;
    SimDevice* sim = InstallSim();
    ASSERT_TRUE(InitCudaCtx());
    // HtoD, then K: the second synchronisation fails and DtoH is not waited for.
    const int before = sim->CallCount(DeviceOp::kStreamSynchronize);
    sim->InjectFault(DeviceOp::kStreamSynchronize, before + 2, 4);
    EXPECT_FALSE(StreamSyncAll(false));
    // The count stops after the failing call, proving DtoH was never synchronised.
    EXPECT_EQ(sim->CallCount(DeviceOp::kStreamSynchronize), before + 2);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"4 StreamSyncK NG"});
}

TEST(GpuContext, FlushCountsNotReadyAsSuccess) {
    LogFolder log;
    SimDevice* sim = InstallSim();
    ASSERT_TRUE(InitCudaCtx());
    const int n = sim->CallCount(DeviceOp::kStreamQuery);
    // The next stream query reports not-ready, which FlushK treats as success. The query after it
    // reports a real failure, which FlushDtoH logs.
    sim->InjectFault(DeviceOp::kStreamQuery, n + 1, gpu::kDeviceErrorNotReady);
    EXPECT_TRUE(FlushK(false));
    sim->InjectFault(DeviceOp::kStreamQuery, n + 2, gpu::kDeviceErrorLaunchFailure);
    EXPECT_FALSE(FlushDtoH(false));
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"4 cudaStreamQuery FlushDtoH NG"});
}

TEST(GpuContext, BlockCountRule) {
    LogFolder log;
    int blocks = -1;
    // The block count is the pixel count divided by threads per block, rounded up. 1920/512 = 3.75
    // gives 4, 1921/64 gives 31, and 0 pixels give 0 blocks.
    ASSERT_TRUE(GetBlockCount_fromPixelCount(1920, 512, &blocks));
    EXPECT_EQ(blocks, 4);
    ASSERT_TRUE(GetBlockCount_fromPixelCount(1921, 64, &blocks));
    EXPECT_EQ(blocks, 31);
    ASSERT_TRUE(GetBlockCount_fromPixelCount(0, 64, &blocks));
    EXPECT_EQ(blocks, 0);
    // 513 threads per block is refused and logged with the offending value.
    EXPECT_FALSE(GetBlockCount_fromPixelCount(1920, 513, &blocks));
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"513 GetBlockCount_fromPixelCount NG"});
}
