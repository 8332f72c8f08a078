#pragma once
// Shared helpers of the effect model tests: a private log folder and a package writer.
#include "model/Effects.h"
#include "model/VideoFilterParameter.h"

#include "tests/support/LogFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace modeltest {
namespace fs = std::filesystem;

// Points the log at a folder of the test's own. Every case runs in its own process, so the
// log budget is fresh.
class LogFolder : public ::testing::Test {
protected:
    // Error lines, oldest first, as "numbers message" without stamp, level and call site.
    std::vector<std::string> Errors() const { return log_.Messages(); }

    testsupport::LogFolder log_{"model"};
};

// Little-endian package writer.
class Bytes {
public:
    Bytes& U8(std::uint8_t v) { return Put(v); }
    Bytes& I32(std::int32_t v) { return Put(v); }
    Bytes& U32(std::uint32_t v) { return Put(v); }
    Bytes& F32(float v) { return Put(v); }
    Bytes& F64(double v) { return Put(v); }
    Bytes& Append(const std::vector<std::uint8_t>& more) {
        data.insert(data.end(), more.begin(), more.end());
        return *this;
    }
    std::size_t Size() const { return data.size(); }

    std::vector<std::uint8_t> data;

private:
    template <class T> Bytes& Put(T v) {
        std::uint8_t raw[sizeof(T)];
        std::memcpy(raw, &v, sizeof(T));
        data.insert(data.end(), raw, raw + sizeof(T));
        return *this;
    }
};

inline std::vector<std::uint8_t> PackToBytes(const CVideoFilterParameter& record) {
    std::vector<std::uint8_t> out(record.GetPackedSize());
    EXPECT_TRUE(record.Pack(out.data(), out.size()));
    return out;
}

template <class P>
void AddKey(P& param, std::int32_t frame, typename P::Value value,
            std::int32_t interpolation = kInterpolationLinear, double exactFrame = 0.0) {
    typename P::Key key;
    key.frame = frame;
    key.value = value;
    key.interpolation = interpolation;
    key.exactFrame = exactFrame;
    param.keys.push_back(key);
    param.keyed = true;
}

template <class T> T& AddEffect(SLayer& layer) {
    auto effect = std::make_unique<T>();
    T& ref = *effect;
    layer.effects.push_back(std::move(effect));
    return ref;
}
} // namespace modeltest
