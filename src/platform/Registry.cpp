/*
 * Maps each key path to one text file under the root and view folder, and implements the value
 * operations on that file's lines. Reads split the whole file into lines and parse name=value
 * pairs. Writes read the current lines, rebuild them with the value set or removed, and replace
 * the file through a temporary one. RegistryKeyFile is the one place that turns key paths into
 * files and checks them, so every operation refuses the same paths.
 */
#include "platform/Registry.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace platform {
namespace fs = std::filesystem;

namespace {
constexpr const char* kDefaultRoot = "/etc/kavro/registry";

// The view picks the top folder: k32Bit gives "32" and k64Bit gives "64".
const char* ViewFolder(RegistryView view) {
    return view == RegistryView::k32Bit ? "32" : "64";
}

bool ReadWholeFile(const fs::path& file, std::string& content) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec))
        return false;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A short read does not set badbit, so only a real stream error fails here.
    return !in.bad();
}

std::vector<std::string> SplitLines(const std::string& content) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        std::string line = content.substr(start, end - start);
        // Files edited on other systems may carry CR LF line ends.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        // A final newline ends the loop without adding an empty line. "a\n\nb" gives "a", "" and
        // "b".
        start = end + 1;
    }
    return lines;
}

// The value line's name, or nothing for comments and lines without '='.
std::optional<std::string_view> LineName(std::string_view line) {
    // The name may be empty: "=x" gives the name "" with the value "x".
    if (!line.empty() && line.front() == '#')
        return std::nullopt;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    return line.substr(0, eq);
}

bool HasLineBreakOrNul(std::string_view text) {
    // The explicit length of 3 makes NUL one of the searched characters; a plain literal would
    // stop at it.
    return text.find_first_of(std::string_view("\n\r\0", 3)) != std::string_view::npos;
}

// Replaces the key's file in one step, so a reader never sees half a file.
bool WriteKeyFile(const fs::path& file, const std::vector<std::string>& lines) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec)
        return false;
    fs::path temp = file;
    // The process id in the temporary name keeps two processes writing the same key from sharing
    // one temporary file.
    temp += ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        for (const auto& line : lines)
            out << line << '\n';
        out.flush();
        if (!out) {
            out.close();
            fs::remove(temp, ec);
            return false;
        }
    }
    // rename replaces an existing file in one step on the same filesystem. The temporary sits
    // beside the target, so both share a filesystem.
    fs::rename(temp, file, ec);
    if (ec) {
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

bool ReadKeyLines(RegistryView view, std::string_view keyPath, fs::path& file,
                  std::vector<std::string>& lines) {
    file = RegistryKeyFile(view, keyPath);
    if (file.empty())
        return false;
    std::string content;
    // A missing key file leaves the lines empty and still returns true, so RegistrySetValue
    // creates the key.
    if (ReadWholeFile(file, content))
        lines = SplitLines(content);
    return true;
}
} // namespace

fs::path RegistryRoot() {
    // An empty variable counts as unset.
    if (const char* root = std::getenv("KAVRO_REGISTRY_ROOT"); root && root[0] != '\0')
        return fs::path(root);
    return fs::path(kDefaultRoot);
}

fs::path RegistryKeyFile(RegistryView view, std::string_view keyPath) {
    fs::path file = RegistryRoot() / ViewFolder(view);
    // An empty key path is refused, so the view folder itself is never returned as a key file.
    if (keyPath.empty())
        return {};
    std::size_t start = 0;
    while (true) {
        // For example, "A\\B\\C" in the 64-bit view becomes <root>/64/A/B/C. "A\\\\B" and a
        // trailing '\' both yield an empty component and are refused.
        const std::size_t end = keyPath.find('\\', start);
        const std::string_view part = keyPath.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // Every component must stay one folder or file below the previous one.
        if (part.empty() || part == "." || part == ".." ||
            part.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos)
            return {};
        file /= part;
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return file;
}

bool RegistryReadKey(RegistryView view, std::string_view keyPath,
                     std::vector<RegistryValue>& values) {
    values.clear();
    const fs::path file = RegistryKeyFile(view, keyPath);
    std::string content;
    if (file.empty() || !ReadWholeFile(file, content))
        return false;
    for (const auto& line : SplitLines(content)) {
        if (const auto name = LineName(line))
            values.push_back({std::string(*name), line.substr(name->size() + 1)});
    }
    return true;
}

std::optional<std::string> RegistryGetValue(RegistryView view, std::string_view keyPath,
                                            std::string_view name) {
    std::vector<RegistryValue> values;
    if (!RegistryReadKey(view, keyPath, values))
        return std::nullopt;
    std::optional<std::string> found;
    // The loop runs to the end so that a later repeat of the name overrides an earlier one.
    for (auto& value : values) {
        if (value.name == name)
            found = std::move(value.value);
    }
    return found;
}

bool RegistrySetValue(RegistryView view, std::string_view keyPath, std::string_view name,
                      std::string_view value) {
    // A name starting with '#' would read back as a comment, and a name holding '=' would split at
    // the wrong place, so both are refused.
    if (name.find('=') != std::string_view::npos || (!name.empty() && name.front() == '#') ||
        HasLineBreakOrNul(name) || HasLineBreakOrNul(value))
        return false;
    fs::path file;
    std::vector<std::string> lines;
    if (!ReadKeyLines(view, keyPath, file, lines))
        return false;
    std::string newLine = std::string(name) + "=" + std::string(value);
    std::vector<std::string> kept;
    bool placed = false;
    for (auto& line : lines) {
        const auto lineName = LineName(line);
        // Every repeat after the first occurrence is dropped, so the file keeps one line for the
        // name and RegistryGetValue finds the new value.
        if (lineName && *lineName == name) {
            // The first occurrence takes the new value in place; repeats would shadow it.
            if (!placed)
                kept.push_back(newLine);
            placed = true;
            continue;
        }
        kept.push_back(std::move(line));
    }
    if (!placed)
        kept.push_back(std::move(newLine));
    return WriteKeyFile(file, kept);
}

bool RegistryDeleteValue(RegistryView view, std::string_view keyPath, std::string_view name) {
    fs::path file;
    std::vector<std::string> lines;
    if (!ReadKeyLines(view, keyPath, file, lines))
        return false;
    std::vector<std::string> kept;
    bool removed = false;
    for (auto& line : lines) {
        const auto lineName = LineName(line);
        if (lineName && *lineName == name) {
            removed = true;
            continue;
        }
        kept.push_back(std::move(line));
    }
    // When nothing matched, nothing is written, so deleting from a missing key does not create it.
    return !removed || WriteKeyFile(file, kept);
}
} // namespace platform
