/*
 * Backs the package interface with one owned heap buffer: Allocate replaces the buffer and its
 * size, GetBuffer and GetSize hand them to the plug-in, and Bytes or View read them back on the
 * host side.
 */
#include "hostkit/Package.h"

#include <algorithm>
#include <new>

namespace hostkit {
ComPtr<Package> Package::Create() {
    return ComPtr<Package>(new Package());
}

ComPtr<Package> Package::FromBytes(std::span<const std::uint8_t> bytes) {
    ComPtr<Package> package = Create();
    void* buffer = package->Allocate(static_cast<std::uint32_t>(bytes.size()), nullptr);
    // When Allocate fails, the package is still returned, empty, with nothing copied.
    if (buffer && !bytes.empty())
        std::copy(bytes.begin(), bytes.end(), static_cast<std::uint8_t*>(buffer));
    return package;
}

void* Package::Allocate(std::uint32_t size, void*) {
    ++allocateCalls_;
    if (allocateFails_)
        return nullptr;
    // Zero-filled, so a plug-in that writes less than it asked for leaves no stale bytes.
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[size == 0 ? 1 : size]());
    if (!buffer)
        return nullptr;
    // Only a successful allocation replaces the earlier buffer. A size of 0 still gets one byte,
    // so GetBuffer stays non-null while GetSize reports 0.
    buffer_ = std::move(buffer);
    size_ = size;
    return buffer_.get();
}

std::uint32_t Package::GetSize() {
    return size_;
}

void* Package::GetBuffer() {
    return buffer_.get();
}

std::vector<std::uint8_t> Package::Bytes() const {
    return {buffer_.get(), buffer_.get() + size_};
}
} // namespace hostkit
