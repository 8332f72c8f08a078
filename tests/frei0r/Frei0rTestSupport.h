#pragma once
// What the adapter's tests share: where the built adapter is, a small clip with alpha, and
// the comparison of two renders.
#include "hostkit/RgbaImage.h"

#include <filesystem>
#include <string>

namespace frei0rtest {
// The build's folder of frei0r plug-ins (FREI0R_PATH for the hosts) and the adapter in it.
std::filesystem::path AdapterFolder();
std::filesystem::path AdapterPath();

// Frame index of a clip that moves: a bar of changing colour with partly transparent rows
// (alpha ramps from top to bottom), straight colour everywhere.
hostkit::RgbaImage ClipFrame(int width, int height, int index);
// frames pictures dir/in_0000.png ...; false when one cannot be written.
bool WriteClip(const std::filesystem::path& dir, int width, int height, int frames);

struct Difference {
    int colour = 0;  // largest colour step where either picture is not fully transparent
    int alpha = 0;   // largest alpha step
    int visible = 0; // pixels of a with alpha above 0
    bool sameSize = true;
};
Difference Compare(const hostkit::RgbaImage& a, const hostkit::RgbaImage& b);
// Reads both PNG files; a file that cannot be read gives sameSize false.
Difference ComparePng(const std::filesystem::path& a, const std::filesystem::path& b);

// The program's full path from PATH, or empty.
std::string FindProgram(const std::string& name);
} // namespace frei0rtest
