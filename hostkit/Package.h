#pragma once
// The editor's package: a heap buffer with its size, holding a filter instance's stored form.
#include "abi/IHvxPackage.h"
#include "hostkit/HostObject.h"
#include "platform/ComPtr.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace hostkit {
class Package final : public HostObject<IHvxPackage, hvx::IID_IHvxPackage> {
public:
    static ComPtr<Package> Create();
    // A package already holding a copy of bytes, as the editor hands in a stored instance.
    static ComPtr<Package> FromBytes(std::span<const std::uint8_t> bytes);

    // IHvxPackage
    void* Allocate(std::uint32_t size, void* reserved) override;
    std::uint32_t GetSize() override;
    void* GetBuffer() override;

    // Host side.
    std::vector<std::uint8_t> Bytes() const;
    std::span<const std::uint8_t> View() const { return {buffer_.get(), size_}; }
    // Scripted failure: Allocate answers null (and keeps the earlier buffer).
    void SetAllocateFails(bool fails) { allocateFails_ = fails; }
    std::uint32_t AllocateCalls() const { return allocateCalls_; }

private:
    Package() = default;

    std::unique_ptr<std::uint8_t[]> buffer_;
    std::uint32_t size_ = 0;
    bool allocateFails_ = false;
    std::uint32_t allocateCalls_ = 0;
};
} // namespace hostkit
