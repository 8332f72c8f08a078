/*
 * Opens a clip through vmfx's input reader at the project's size and hands out its frames. Open
 * keeps the new reader and updates the fields only after the file opened and its first frame was
 * read. A failed Open therefore leaves the previous clip in use.
 */
#include "ClipSource.h"

#include "InputSequence.h"

namespace studio {
ClipSource::ClipSource() = default;
ClipSource::~ClipSource() = default;

bool ClipSource::Open(Kind kind, const std::string& path, std::int32_t width, std::int32_t height,
                      std::string& error) {
    if (kind != Kind::SampleTitle && path.empty()) {
        error = "No file chosen for the clip.";
        return false;
    }
    // The sample title is opened with an empty spec, which is also what InputSpec reports for it.
    const std::string spec = kind == Kind::SampleTitle ? std::string() : path;
    if (spec == "-") { // vmfx's standard input; a file of that name is "./-"
        error = "\"-\" is no clip file.";
        return false;
    }
    auto input = std::make_unique<vmfx::InputSequence>();
    if (!input->Open(spec, -1, error))
        return false;
    input->SetRenderSize(width, height);
    hostkit::RgbaImage first;
    if (!input->Frame(0, first, error))
        return false;
    kind_ = kind;
    path_ = spec;
    width_ = width;
    height_ = height;
    input_ = std::move(input);
    return true;
}

bool ClipSource::Frame(std::int32_t index, hostkit::RgbaImage& out, std::string& error) {
    if (!input_) {
        error = "No clip is open.";
        return false;
    }
    return input_->Frame(index, out, error);
}

// With no clip open it reports still, so callers read picture 0.
bool ClipSource::IsStill() const {
    return !input_ || input_->IsStill();
}

std::string ClipSource::Describe() const {
    return input_ ? input_->Describe() : std::string("no clip");
}
} // namespace studio
