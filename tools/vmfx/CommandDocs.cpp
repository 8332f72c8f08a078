/*
 * Produces two texts from a CLI11 command tree: a roff man page and a bash completion script. Both
 * walk the subcommands recursively and consider only options with a non-empty group. ManCommand
 * writes one subsection per command path with its options, and Words writes one bash case arm per
 * path listing the words that may follow it. The generated function first walks the words typed so
 * far to find the deepest known command path, then offers that path's words, plus file names
 * unless the current word starts with a dash.
 */
#include "CommandDocs.h"

#include <sstream>
#include <vector>

namespace vmfx {
namespace {
// roff: a leading dot or quote starts a request, a backslash an escape, '-' should be \-.
std::string Roff(const std::string& text) {
    // For example, ".hidden-x" becomes "\&.hidden\-x".
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    // The guard is checked on the escaped text, so a leading backslash, already turned into "\e",
    // never needs it.
    if (!out.empty() && (out.front() == '.' || out.front() == '\''))
        out.insert(0, "\\&");
    return out;
}

std::vector<const CLI::Option*> Visible(const CLI::App& app) {
    // CLI11 hides options whose group is empty from help, so they are also left out of the man
    // page and the completion words.
    return app.get_options([](const CLI::Option* o) { return !o->get_group().empty(); });
}

std::string Names(const CLI::Option* o) {
    // A positional prints its single positional name; any other option prints all of its flag
    // names together.
    return o->get_positional() ? o->get_name(true) : o->get_name(false, true);
}

void ManCommand(std::ostringstream& out, const CLI::App& app, const std::string& path) {
    out << ".SS \"" << Roff(path) << "\"\n" << Roff(app.get_description()) << "\n";
    for (const CLI::Option* o : Visible(app)) {
        out << ".TP\n.B " << Roff(Names(o));
        // An italic value placeholder appears only for options that take a value (type size not
        // zero) and are not positional, so plain flags get none.
        if (o->get_type_size() != 0 && !o->get_positional())
            out << " \\fI" << Roff(o->get_type_name()) << "\\fR";
        out << "\n" << Roff(o->get_description()) << "\n";
    }
    // Recursion gives each nested command its own .SS heading carrying the full path, e.g. "vmfx
    // render frames".
    for (const CLI::App* sub : app.get_subcommands({}))
        ManCommand(out, *sub, path + " " + sub->get_name());
}

void Words(const CLI::App& app, const std::string& path, std::ostringstream& out) {
    std::string words;
    for (const CLI::App* sub : app.get_subcommands({}))
        words += sub->get_name() + " ";
    for (const CLI::Option* o : Visible(app))
        if (!o->get_positional()) {
            for (const std::string& name : o->get_lnames())
                words += "--" + name + " ";
            for (const std::string& name : o->get_snames())
                words += "-" + name + " ";
        }
    // Each arm is labelled with the space-joined command path. The top level uses the empty label
    // "", which matches when no known subcommand has been typed.
    out << "        \"" << path << "\") words=\"" << words << "\" ;;\n";
    for (const CLI::App* sub : app.get_subcommands({}))
        Words(*sub, path.empty() ? sub->get_name() : path + " " + sub->get_name(), out);
}
} // namespace

std::string ManPage(const CLI::App& app, const std::string& version, const std::string& exitCodes) {
    std::ostringstream out;
    // The NAME line uses the part of the description after the first " - ", so "vmfx - motion
    // effects" gives "motion effects".
    out << ".TH VMFX 1 \"\" \"" << Roff(version) << "\" \"User Commands\"\n"
        << ".SH NAME\nvmfx \\- "
        << Roff(app.get_description().substr(app.get_description().find(" - ") + 3))
        << "\n.SH SYNOPSIS\n.B vmfx\n[\\fIOPTIONS\\fR] \\fICOMMAND\\fR [\\fIOPTIONS\\fR]\n"
        << ".SH COMMANDS AND OPTIONS\n";
    ManCommand(out, app, "vmfx");
    out << ".SH EXIT STATUS\n" << Roff(exitCodes) << "\n";
    return out.str();
}

std::string BashCompletion(const CLI::App& app) {
    std::ostringstream out;
    out << "# bash completion for vmfx (written by vmfx --bash-completion)\n"
           "_vmfx() {\n"
           "    local cur=${COMP_WORDS[COMP_CWORD]} path=\"\" i words\n"
           "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
           "        case \"${path:+$path }${COMP_WORDS[i]}\" in\n";
    std::ostringstream cases;
    Words(app, "", cases);
    // Known command paths extend the path; anything else (options, values) leaves it.
    std::vector<std::pair<const CLI::App*, std::string>> todo = {{&app, ""}};
    while (!todo.empty()) {
        auto [level, path] = todo.back();
        todo.pop_back();
        for (const CLI::App* sub : level->get_subcommands({})) {
            const std::string next = path.empty() ? sub->get_name() : path + " " + sub->get_name();
            out << "            \"" << next << "\") path=\"" << next << "\" ;;\n";
            todo.push_back({sub, next});
        }
    }
    // Whichever arm matches the final path sets words. File names are added to the choices only
    // when the current word does not begin with a dash.
    out << "        esac\n"
           "    done\n"
           "    case \"$path\" in\n"
        << cases.str()
        << "    esac\n"
           "    if [[ $cur == -* ]]; then\n"
           "        COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))\n"
           "    else\n"
           "        COMPREPLY=($(compgen -W \"$words\" -- \"$cur\") $(compgen -f -- \"$cur\"))\n"
           "    fi\n"
           "}\n"
           "complete -F _vmfx vmfx\n";
    return out.str();
}
} // namespace vmfx
