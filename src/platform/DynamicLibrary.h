#pragma once
// A shared library opened by name at run time.
#include <string>

namespace platform {
class DynamicLibrary {
public:
    DynamicLibrary() = default;
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;

    // False on failure; LastError() then holds the loader's text.
    bool Open(const std::string& path);
    void Close();
    // Null when the symbol is missing.
    void* Symbol(const char* name);
    template <class Fn> Fn Function(const char* name) { return reinterpret_cast<Fn>(Symbol(name)); }

    bool IsOpen() const { return handle_ != nullptr; }
    const std::string& LastError() const { return lastError_; }

private:
    void* handle_ = nullptr;
    std::string lastError_;
};
} // namespace platform
