/*
 * Keeps a bounded diagnostic log that puts each new line in front of the old ones. Every write
 * goes through one process-wide lock, and a process's first report is preceded by a device line
 * built from the values the setters store. Once a process has written about 3500 bytes, further
 * lines are dropped. Each write reads the old file, truncates it, and writes the new line followed
 * by as much old content as fits in 12000 bytes.
 */
#include "log/Log.h"

#include "platform/CriticalSection.h"
#include "platform/TempFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <initializer_list>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr std::size_t kMaxFileBytes = 12000;
// Bytes one process may add; it is checked before each line, so the last line written can go past
// it.
constexpr std::size_t kProcessBudget = 3500;
constexpr std::size_t kMaxFolderPath = 260;
constexpr int kDeviceLineNumber = 211;
constexpr const char* kFileName = "QRW_VantorelMotionFX.log";

struct LogState {
    platform::CriticalSection lock;
    std::size_t written = 0;
    // Cleared before the device line is written, so that line appears once per process and setters
    // called after the first report no longer reach the log.
    bool devicePending = true;
    int processorCode = -1;
    int driverVersion = -1;
    int deviceCount = -1;
    int capabilityMajor = -1;
    int capabilityMinor = -1;
};

LogState& State() {
    static LogState state;
    return state;
}

// The log only ever touches a regular file owned by this user with no other name: a symbolic
// or hard link, a device or somebody else's file at the path is left alone.
bool IsOurRegularFile(int fd) {
    struct stat info {};
    return fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
           info.st_nlink == 1;
}

std::size_t ReadOldContent(const std::string& path, char* buffer) {
    // O_NOFOLLOW refuses a symbolic link at the path, and O_NONBLOCK keeps a FIFO there from
    // blocking the open.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // A missing or unreadable file counts as empty, so the new line starts a fresh log.
    if (fd < 0)
        return 0;
    std::size_t total = 0;
    if (IsOurRegularFile(fd)) {
        while (total < kMaxFileBytes) {
            const ssize_t n = read(fd, buffer + total, kMaxFileBytes - total);
            if (n <= 0)
                break;
            total += static_cast<std::size_t>(n);
        }
    }
    close(fd);
    return total;
}

void WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n <= 0)
            return;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void RewriteFile(const std::string& path, std::string_view line) {
    // One shared buffer; it is only used under the log lock.
    static char oldContent[kMaxFileBytes];
    const std::size_t oldSize = ReadOldContent(path, oldContent);

    const int fd =
        open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // The ownership and link checks run on the opened descriptor, and truncation waits for them,
    // so somebody else's file is never emptied.
    if (IsOurRegularFile(fd) && ftruncate(fd, 0) == 0) {
        // An existing file keeps its mode on open, so the mode is reset to owner-only here.
        fchmod(fd, 0600);
        const std::size_t lineBytes = std::min(line.size(), kMaxFileBytes);
        WriteAll(fd, line.data(), lineBytes);
        // Old content is cut to keep the file within 12000 bytes: a 40-byte line leaves room for
        // 11960 old bytes, and the oldest tail is dropped.
        WriteAll(fd, oldContent, std::min(oldSize, kMaxFileBytes - lineBytes));
    }
    close(fd);
}

// Caller holds the lock.
void WriteLineLocked(LogState& state, const char* message, const char* level, int number) {
    if (state.written >= kProcessBudget)
        return;
    if (state.devicePending) {
        state.devicePending = false;
        char device[96];
        std::snprintf(device, sizeof device, "S%d V%d D%d CC%d.%d", state.processorCode,
                      state.driverVersion, state.deviceCount, state.capabilityMajor,
                      state.capabilityMinor);
        // The device line takes the same path, so it gets its own stamp and counts toward the
        // budget.
        WriteLineLocked(state, device, "I", kDeviceLineNumber);
    }

    // Stays empty when the local time cannot be found, so the line then starts with the level.
    char stamp[32] = "";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local))
        std::strftime(stamp, sizeof stamp, "%y%m%d %H%M%S ", &local);

    // The line is the stamp, then level, number and message separated by spaces, ending in CR LF.
    std::string line = stamp;
    line += level ? level : "";
    line += ' ';
    line += std::to_string(number);
    line += ' ';
    line += message ? message : "";
    line += "\r\n";

    const std::string path = LogFilePath();
    if (!path.empty())
        RewriteFile(path, line);
    // Counted even when no file could be written, so the budget also limits attempts.
    state.written += line.size();
}

// Puts the numbers in front of the message and writes the line; never throws.
void WriteNumbered(std::initializer_list<std::int32_t> numbers, const char* message,
                   const char* level, int number) {
    try {
        std::string text;
        for (std::int32_t n : numbers) {
            text += std::to_string(n);
            text += ' ';
        }
        // Each number is followed by a space: the numbers 3 and -1 with "open" give "3 -1 open".
        text += message ? message : "";
        LogWrite(text.c_str(), level, number);
    } catch (...) {
    }
}
} // namespace

std::string LogFilePath() {
    const std::string folder = platform::TempFolderPath();
    if (folder.empty() || folder.size() > kMaxFolderPath)
        return {};
    // The folder and name are joined with no separator added; a folder longer than 260 characters
    // gives an empty path, and then nothing is logged.
    return folder + kFileName;
}

void LogWrite(const char* message, const char* level, int number) {
    LogState& state = State();
    platform::CriticalSectionLock hold(state.lock);
    // The log never fails its caller: a line that cannot be built (no memory) is dropped.
    try {
        WriteLineLocked(state, message, level, number);
    } catch (...) {
    }
}

void LogWrite1(std::int32_t a, const char* message, const char* level, int number) {
    WriteNumbered({a}, message, level, number);
}
void LogWrite2(std::int32_t a, std::int32_t b, const char* message, const char* level, int number) {
    WriteNumbered({a, b}, message, level, number);
}
void LogWrite3(std::int32_t a, std::int32_t b, std::int32_t c, const char* message,
               const char* level, int number) {
    WriteNumbered({a, b, c}, message, level, number);
}
void LogWrite4(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, const char* message,
               const char* level, int number) {
    WriteNumbered({a, b, c, d}, message, level, number);
}
void LogWrite5(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::int32_t e,
               const char* message, const char*, int number) {
    WriteNumbered({a, b, c, d, e}, message, "E", number);
}
void LogWrite6(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::int32_t e,
               std::int32_t f, const char* message, const char* level, int number) {
    WriteNumbered({a, b, c, d, e, f}, message, level, number);
}

void LogWriteLastError(const char* message, int number) {
    const int error = errno; // before anything below can change it
    WriteNumbered({error}, message, "E", number);
}

// Each setter stores its value under the log lock; the value is used only in the device line.
void SetLogProcessorCode(int code) {
    platform::CriticalSectionLock hold(State().lock);
    State().processorCode = code;
}
void SetLogDriverVersion(int version) {
    platform::CriticalSectionLock hold(State().lock);
    State().driverVersion = version;
}
void SetLogDeviceCount(int count) {
    platform::CriticalSectionLock hold(State().lock);
    State().deviceCount = count;
}
void SetLogCapability(int major, int minor) {
    platform::CriticalSectionLock hold(State().lock);
    State().capabilityMajor = major;
    State().capabilityMinor = minor;
}
