#pragma once
// What the layer list tells the block allocation: how many work buffers its largest step needs
// and how many persistent buffers its operations claim. Both log their own failures.
namespace gpu {

class IBufferPlan {
public:
    virtual bool GetMaxWBufCnt(int* count) = 0;
    virtual bool DecidePBufIDs(int* count) = 0;

protected:
    ~IBufferPlan() = default;
};

} // namespace gpu
