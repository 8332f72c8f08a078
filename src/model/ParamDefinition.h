#pragma once
// What a parameter row shows and accepts: label, kind, range and default.
#include <cstdint>

enum class ParamKind : std::int32_t {
    Int,   // SIntParam shown with "%d"
    Float, // SFloatParam shown with "%.1f"
    Bool,  // SIntParam holding 0 or 1, shown as a check box
};

struct SParamDefinition {
    ParamKind kind;
    const char* labelEnglish;
    const char* labelJapanese;
    float minimum;
    float maximum;
    float defaultValue;
    // Position of the parameter's row in the effect's panel, from 1.
    int row;

    // The label in the current interface language.
    const char* Label() const;
    // A row is only made for a definition whose default lies within its range.
    bool IsAccepted() const { return minimum <= defaultValue && defaultValue <= maximum; }
};
