#pragma once
// The diagnostic log: one short line per failure, newest first, in a bounded file in the
// user's temporary folder. The call-site number is the reporting statement's source line
// (pass __LINE__) unless a fixed number is part of the line format.
#include <cstdint>
#include <string>

void LogWrite(const char* message, const char* level, int number);
void LogWrite1(std::int32_t a, const char* message, const char* level, int number);
void LogWrite2(std::int32_t a, std::int32_t b, const char* message, const char* level, int number);
void LogWrite3(std::int32_t a, std::int32_t b, std::int32_t c, const char* message,
               const char* level, int number);
void LogWrite4(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, const char* message,
               const char* level, int number);
// Always written with level "E", whatever level is passed.
void LogWrite5(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::int32_t e,
               const char* message, const char* level, int number);
void LogWrite6(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::int32_t e,
               std::int32_t f, const char* message, const char* level, int number);
// The calling thread's last system error (errno) in front of the message, level "E".
void LogWriteLastError(const char* message, int number);

// Device values shown in the line written before a process's first report.
void SetLogProcessorCode(int code);
void SetLogDriverVersion(int version);
void SetLogDeviceCount(int count);
void SetLogCapability(int major, int minor);

// Full path of the log file, or empty when the temporary folder is unusable.
std::string LogFilePath();
