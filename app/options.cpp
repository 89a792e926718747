// Command-line parsing: every option is checked, nothing is guessed.
#include "app/options.h"

#include <charconv>
#include <cstdlib>

namespace wf {

// Turns the argument list into an Options value in one pass from left to right, giving up with
// nullopt and a one-line error at the first argument it cannot accept. Numbers and fixed words are
// checked here; paths, scene names and the clock time are passed on as typed for later code to
// judge. An option given twice keeps its last value. The help is a separate literal that the
// parser does not read, so a new option or a changed range has to be edited in both places.
const char* usageText() {
    return "usage: wayfare [options]\n"
           "       wayfare prefs [--data-dir DIR]   print the saved store as JSON\n"
           "\n"
           "options:\n"
           "  --help               this text\n"
           "  --headless           no window: run frames of 1/60 s as fast as possible\n"
           "  --script FILE        run a scenario (see design.md, script runner) and exit 0\n"
           "                       when every line holds, else non-zero naming the line\n"
           "  --data-dir DIR       where the saved store lives (default\n"
           "                       $XDG_DATA_HOME/wayfare or ~/.local/share/wayfare)\n"
           "  --version            print the version\n"
           "  --content-dir DIR    load the game's content from DIR (also --content); by default\n"
           "                       it is found beside the binary, then in the XDG data folders\n"
           "  --scene NAME         start in this scene instead of the start-up scene\n"
           "  --level N            the chosen level, 0..4, as the menu's level choice sets it\n"
           "  --weather W          the chosen weather, snow, rain or sun, as the menu sets it\n"
           "  --clock ISO-TIME     start the local clock at this time (2026-12-23T08:00:00)\n"
           "  --seed N             seed the random numbers\n"
           "  --offline            the network is unreachable\n"
           "  --ads MODE           simulated ads: fill, nofill or fail\n"
           "  --frames N           stop after N frames\n"
           "  --screenshot FILE    window: save the last frame as PNG (after --frames N, default "
           "60)\n"
           "  --render-scale X     window: draw the 3D world at X (0.25..1) of the window size\n"
           "                       (default: the quality level's own, smaller at the lower "
           "levels)\n"
           "  --quality N          quality level 0 (lowest) to 5 before the first frame: light,\n"
           "                       shadows, draw distance, particles; the main menu sets the "
           "level\n"
           "                       from the machine's memory when it starts, so there it wins.\n"
           "                       Without it the window lowers the level while frames are slow\n"
           "                       and remembers where it settled (saved key QualityCap)\n"
           "  --calibrate          window: let a scripted run lower that level too\n"
           "  --real-time          window: a scripted run's frames no faster than the clock (a\n"
           "                       recorded sound then keeps step with the game)\n"
           "  --inspector          window: open with the debug inspector (F12) showing\n"
           "  --demo               the autopilot drives the levels\n"
           "  --verbose            print info lines of the log as well\n";
}

namespace {
// Succeeds when the whole string is one decimal integer that fits. "12x" stops before the end and
// fails, as do an empty string, a leading space or plus sign, and a number too big for long long.
// `out` may already have changed on failure, as with "12x", so callers must test the result first.
bool parseInt(const std::string& s, long long& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}
}  // namespace

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as this option's value and moves `i` onto it, so the loop's own
        // ++i then steps past it: with "--frames 60" at 0 and 1, `i` becomes 1 here and 2 for the
        // next round. `a` was bound before the move and still names the option in later messages.
        // On failure neither `dst` nor `i` changes.
        auto value = [&](std::string& dst) {
            if (i + 1 >= args.size()) {
                error = "option " + a + " needs a value";
                return false;
            }
            // "--script --headless" is a forgotten value, not a file named "--headless".
            if (args[i + 1].starts_with("--")) {
                // A single dash gets through, so "--frames -5" reaches the number check and is
                // refused there with the range in the message. A file whose name starts with two
                // dashes can be given as "./--name".
                error = "option " + a + " needs a value, not the option '" + args[i + 1] + "'";
                return false;
            }
            dst = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            // Sets a flag and parses on, so a bad option later in the line still wins over the
            // help text.
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--demo") {
            o.demo = true;
        } else if (a == "--offline") {
            o.offline = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--script") {
            if (!value(o.script)) return std::nullopt;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return std::nullopt;
        } else if (a == "--content-dir" || a == "--content") {
            if (!value(o.contentDir)) return std::nullopt;
        } else if (a == "--scene") {
            if (!value(o.scene)) return std::nullopt;
        } else if (a == "--clock") {
            // The time's format is checked in GameApp::init, which has its own message for a bad
            // one.
            if (!value(o.clock)) return std::nullopt;
        } else if (a == "--ads") {
            if (!value(o.ads)) return std::nullopt;
            // GameApp::init treats any word but "nofill" and "fail" as "fill", so without this
            // test a typo would quietly turn the ads on.
            if (o.ads != "fill" && o.ads != "nofill" && o.ads != "fail") {
                error = "--ads wants fill, nofill or fail, not '" + o.ads + "'";
                return std::nullopt;
            }
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return std::nullopt;
        } else if (a == "--inspector") {
            o.inspector = true;
        } else if (a == "--render-scale") {
            if (!value(v)) return std::nullopt;
            char* end = nullptr;
            float s = std::strtof(v.c_str(), &end);
            // `end` stands at the first character not read, so "0.5x" fails on the "x". The range
            // is written as a negated "inside" test because "nan" parses, and comparisons with it
            // are false: `s < 0.25f || s > 1.0f` would let it in.
            if (v.empty() || *end || !(s >= 0.25f && s <= 1.0f)) {
                error = "--render-scale wants a number from 0.25 to 1, not '" + v + "'";
                return std::nullopt;
            }
            o.renderScale = s;
        } else if (a == "--calibrate") {
            o.calibrate = true;
        } else if (a == "--real-time") {
            o.realTime = true;
        } else if (a == "--quality") {
            if (!value(v)) return std::nullopt;
            long long n;
            // Negative levels are refused because -1 in Options means "not given"; the window then
            // adjusts the quality by itself.
            if (!parseInt(v, n) || n < 0 || n > 5) {
                error = "--quality wants a level from 0 to 5, not '" + v + "'";
                return std::nullopt;
            }
            o.quality = int(n);
        } else if (a == "--level") {
            if (!value(v)) return std::nullopt;
            long long n;
            if (!parseInt(v, n) || n < 0 || n > 4) {
                error = "--level wants a level from 0 to 4, not '" + v + "'";
                return std::nullopt;
            }
            o.level = int(n);
        } else if (a == "--weather") {
            if (!value(v)) return std::nullopt;
            // GameApp::init compares against these same three words and sets one weather flag true
            // and the other two false; an unlisted word would clear all three.
            if (v != "snow" && v != "rain" && v != "sun") {
                error = "--weather wants snow, rain or sun, not '" + v + "'";
                return std::nullopt;
            }
            o.weather = v;
        } else if (a == "--seed" || a == "--frames") {
            if (!value(v)) return std::nullopt;
            long long n;
            if (!parseInt(v, n) || n < 0) {
                error = "option " + a + " wants a whole number >= 0, not '" + v + "'";
                return std::nullopt;
            }
            // Zero is a real value for both: "--seed 0" fills the optional and so does seed, and
            // "--frames 0" ends a headless run before its first frame.
            if (a == "--seed")
                o.seed = std::uint64_t(n);
            else
                o.frames = n;
        } else if (i == 0 && a == "prefs") {
            // Accepted as the first argument and nowhere else: "prefs --data-dir D" works, while
            // "--data-dir D prefs" ends in the unknown option error.
            o.command = "prefs";
        } else {
            error = "unknown option '" + a + "' (see --help)";
            return std::nullopt;
        }
    }
    // Rules between options, such as --demo refusing --script, are left to main.
    return o;
}

}  // namespace wf
