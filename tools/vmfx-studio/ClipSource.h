#pragma once
// The clip the effect sits on: the built-in sample title, a PNG sequence with alpha (a folder
// or a "%04d" pattern) or one picture held for the whole clip. The pictures come from the
// same reader as vmfx's, so a frame here is the frame vmfx renders from the same input.
#include "hostkit/RgbaImage.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vmfx {
class InputSequence;
}

namespace studio {
class ClipSource {
public:
    enum class Kind { SampleTitle, Sequence, Picture };

    ClipSource();
    ~ClipSource();
    ClipSource(const ClipSource&) = delete;
    ClipSource& operator=(const ClipSource&) = delete;

    // Opens the clip at the project's frame size and reads its first picture, so that a
    // missing or unusable file shows at once. False with error otherwise.
    bool Open(Kind kind, const std::string& path, std::int32_t width, std::int32_t height,
              std::string& error);
    // The picture of a clip frame (a sequence's last picture holds past its end).
    bool Frame(std::int32_t index, hostkit::RgbaImage& out, std::string& error);
    bool IsStill() const;

    Kind GetKind() const { return kind_; }
    const std::string& Path() const { return path_; }
    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    // What vmfx's --input takes for this clip ("" for the sample title).
    std::string InputSpec() const { return kind_ == Kind::SampleTitle ? std::string() : path_; }
    std::string Describe() const;

private:
    Kind kind_ = Kind::SampleTitle;
    std::string path_;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::unique_ptr<vmfx::InputSequence> input_;
};
} // namespace studio
