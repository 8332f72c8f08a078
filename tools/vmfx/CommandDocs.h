#pragma once
// The manual page and the bash completion script, written from the command line's own option
// definitions so that they never drift from what vmfx accepts.
#include <CLI/CLI.hpp>

#include <string>

namespace vmfx {
// A roff manual page (section 1); exitCodes is the text of its EXIT STATUS section.
std::string ManPage(const CLI::App& app, const std::string& version, const std::string& exitCodes);
// A bash completion script: commands, subcommands and each one's options.
std::string BashCompletion(const CLI::App& app);
} // namespace vmfx
