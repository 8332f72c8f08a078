// The built module shows the editor exactly its two entry points.
#include "hostkit/PlugInLoader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

namespace {
TEST(PlugInExports, OnlyStartupAndShutdownAreDefined) {
    const std::string path = hostkit::PlugInLoader::DefaultPlugInPath();
    // nm -D lists the dynamic symbol table, and --defined-only keeps only symbols the module
    // itself defines. 2>&1 folds nm's errors into the captured text so that a failure message can
    // show them.
    const std::string command = "nm -D --defined-only '" + path + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    // pclose gives the command's exit status. A missing nm or an unreadable module fails here with
    // nm's own text.
    ASSERT_EQ(pclose(pipe), 0) << output;

    // Lines read "address type name".
    std::set<std::string> names;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string address, type, name;
        // A line that does not yield three fields adds no name.
        if (fields >> address >> type >> name)
            names.insert(name);
    }
    // Set comparison ignores nm's print order, and any extra defined symbol fails the test.
    EXPECT_EQ(names, (std::set<std::string>{"Shutdown", "Startup"})) << output;
}
} // namespace
