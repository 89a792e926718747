// ScriptRunner: reading a scenario, its lines split into words and checked against the commands.
#include <fstream>
#include <sstream>

#include "app/script_runner.h"

namespace wf {

// Turns scenario text into ScriptLine records and checks them before anything runs. load reads the
// file and passes its text to loadText, which splits each line with tokenize, looks the command
// word up and compares the argument counts. The lookups use commands_ and subcommands_, so a
// command has to be registered before the scenario that uses it is loaded. The first bad line ends
// the load. tokenize sets error only for an unclosed quote and otherwise leaves it alone, so its
// caller passes in an empty string.
std::vector<std::string> ScriptRunner::tokenize(const std::string& line, std::string& error) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            // Reached only where a new word would start, so a#b stays one word and a # inside
            // quotes is kept.
            break;
        } else if (c == '"') {
            // A quoted word is kept even when empty, so "" still counts as an argument. The
            // closing quote ends the word without needing a space after it.
            std::string tok;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                // A backslash makes the next character literal, so \" puts a quote in the text and
                // \n gives the letter n. As the last character of the line it is ordinary text.
                if (d == '\\' && i < line.size()) {
                    tok += line[i++];
                } else if (d == '"') {
                    closed = true;
                    break;
                } else {
                    tok += d;
                }
            }
            if (!closed) {
                error = "unterminated quoted text";
                return {};
            }
            out.push_back(tok);
        } else {
            size_t j = i;
            while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
            out.push_back(line.substr(i, j - i));
            i = j;
        }
    }
    return out;
}

bool ScriptRunner::load(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    // Passing ec makes a failed file query return false instead of throwing, so it is reported
    // through error.
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = "cannot read script " + file.string() +
                (std::filesystem::is_directory(file, ec) ? ": it is a folder"
                 : std::filesystem::exists(file, ec)     ? ": not a regular file"
                                                         : ": no such file");
        return false;
    }
    // Binary mode can leave a carriage return at the end of a line; tokenize treats it as a blank.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read script " + file.string();
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
        error = "cannot read script " + file.string();
        return false;
    }
    if (!loadText(ss.str(), file.string(), error)) return false;
    // A scenario that checks nothing would pass whatever the game does.
    if (lines_.empty()) {
        error = file.string() + ": the script has no lines to run";
        return false;
    }
    return true;
}

// Gives "1" when both counts are 1, and "2 to 3" for a command such as until.
std::string ScriptRunner::argCount(const Entry& e) {
    return e.minArgs == e.maxArgs ? std::to_string(e.minArgs)
                                  : std::to_string(e.minArgs) + " to " + std::to_string(e.maxArgs);
}

// Replaces any scenario loaded before. On failure lines_ still holds the lines ahead of the bad
// one, so run() belongs only after a true result. Text without commands returns true here; load is
// what refuses it.
bool ScriptRunner::loadText(const std::string& text, const std::string& name, std::string& error) {
    name_ = name;
    lines_.clear();
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        // Blank and comment lines count too, so the number matches the line in the file.
        ++number;
        std::string tokErr;
        auto args = tokenize(raw, tokErr);
        if (!tokErr.empty()) {
            error = name + ":" + std::to_string(number) + ": " + tokErr;
            return false;
        }
        if (args.empty()) continue;
        auto it = commands_.find(args[0]);
        if (it == commands_.end()) {
            std::string all;
            for (auto& [k, e] : commands_) all += (all.empty() ? "" : ", ") + k;
            error = name + ":" + std::to_string(number) + ": unknown command '" + args[0] +
                    "'; the commands are " + all + " (app/script_runner.h says what each does)";
            return false;
        }
        int n = int(args.size()) - 1;
        if (n < it->second.minArgs || n > it->second.maxArgs) {
            error = name + ":" + std::to_string(number) + ": '" + args[0] + "' takes " +
                    argCount(it->second) + " arguments, got " + std::to_string(n);
            return false;
        }
        if (auto subs = subcommands_.find(args[0]); subs != subcommands_.end()) {
            std::string at = name + ":" + std::to_string(number) + ": '" + args[0];
            // addSubcommand registers its command with at least one argument, so the count check
            // above ensures that args[1] is there.
            auto sub = subs->second.find(args[1]);
            if (sub == subs->second.end()) {
                std::string all;
                for (auto& [k, e] : subs->second) all += (all.empty() ? "" : ", ") + k;
                error = at + "' wants one of " + all + ", not '" + args[1] + "'";
                return false;
            }
            // The form's own word is left out as well: "expect pref KEY VALUE" has n = 3 and m =
            // 2.
            int m = n - 1;
            if (m < sub->second.minArgs || m > sub->second.maxArgs) {
                error = at + " " + args[1] + "' takes " + argCount(sub->second) +
                        " arguments, got " + std::to_string(m);
                return false;
            }
        }
        auto first = raw.find_first_not_of(" \t");
        lines_.push_back({number, raw.substr(first == std::string::npos ? 0 : first), args});
    }
    return true;
}

}  // namespace wf
