// ScriptRunner: runs a scenario file line by line against the live game, stepping frames of
// 1/60 s, and reports the first line that does not hold.
//
//   wait SECONDS | frames N              step frames
//   until TARGET visible|hidden [TIMEOUT] step until it holds (default 30 s)
//   click TARGET | hold TARGET SECONDS   a tap (press, hold) at the control's centre, through the
//                                        UI hit test: a panel drawn above it takes the tap
//   slide TARGET VALUE | type TARGET TEXT
//   call Component.handler               a declared handler of the first live component
//   pad BUTTON down|up | pad AXIS VALUE  a game pad: a b x y back guide start ls rs lb rb up down
//                                        left right; leftx lefty rightx righty (-1..1), lt rt
//                                        (0..1); a window run drives a virtual game controller
//   key NAME down|up                     an action (throttle, brake, left, right, steerLeft,
//                                        steerRight, handbrake, horn, ...) or a keyboard key as
//                                        the window names it (W, Up, Space, Escape): a key does
//                                        what the bindings say, an unbound one nothing; look is
//                                        the right mouse button (with the lookDrag axes)
//   axis throttle|brake|steer VALUE      the script's share of an axis, -1..1, until changed
//   drive autopilot|off                  the autopilot drives the bus along the shown path
//   place TARGET at OBJECT [X Y Z [YAW [PITCH]]]  TARGET (a body too) at OBJECT's position
//                                        and rotation, at rest; moved by X Y Z in OBJECT's
//                                        frame and turned by YAW, PITCH degrees
//   set Component.field VALUE            any declared field, VALUE as a scene file writes it
//   set pref KEY VALUE [int|float|string] | set nopref KEY
//   set timescale SCALE | set memory MB  game time scale; the device's memory size
//   clock set ISO-TIME | clock advance HOURS | net online|offline | app background|foreground
//   expect visible|hidden TARGET | expect pref KEY VALUE | expect nopref KEY
//   expect text TARGET "TEXT" | expect scene NAME
//   expect log "TEXT" | expect nolog "TEXT" | expect logcount "TEXT" N
//   expect position TARGET X Y Z TOLERANCE  world position within TOLERANCE m; * skips an axis
//   expect field Component.field VALUE   a declared field's value (numbers within 1e-4)
//   expect anim TARGET PARAM VALUE       an Animator parameter (true/false or a number)
//   expect animstate TARGET STATE        the Animator's current state
//   expect sprite TARGET PATH            the Image's sprite ("" for none)
//   expect sound TARGET playing|paused|stopped [VOLUME]   an AudioSource and its volume
//   expect interactable|noninteractable TARGET            a control's interactable flag
//   expect timescale SCALE
//   dump prefs | dump tree | screenshot FILE | resize W H (window runs) | quit
//   ads fill|nofill|fail | ads rate P | ads latency S | ads length S | ads showfail on|off
//                                        the simulated ads SDK: fill, answer time, ad length
//   ads close                            the player's close button on the full-screen ad
//   ads expect KIND|none | ads expect banners=topleft,topright (or banners for none)
//                                        the full-screen ad (interstitial, appopen, rewarded,
//                                        rewardedinterstitial) or the banner places on screen
//   consent region required|notrequired | consent answer consent|decline|wait
//   consent fail update|form|none | consent tap consent|decline | consent forget
//   consent expect form|noform           the simulated consent SDK and its form
//
// A TARGET is an object path (/Canvas/PausePanel) or a field of the first live component of a
// type (gamePlay.panels[1], gamePlay.skipBtn), followed by any path below it
// (gamePlay.players[0]/Lamps/Left); a path step [N] is the N-th child (/Canvas/[2]/Label).
// A field is Component.field of the first live component of that type, or TARGET:Component.field
// for the component on that object (/Canvas/Score:Text.fontSize). "visible" means active in the
// hierarchy. `#` starts a comment.
//
// Commands whose subsystem is not in this build are known but fail with "not available" when
// reached, so a scenario never passes by skipping what it meant to check. Subsystems add their
// commands with addCommand, which replaces the unavailable entry.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/table.h"

namespace wf {

class Component;
class Engine;
class SceneObject;
struct FieldDesc;
struct GamepadButtonInfo;
struct GamepadAxisInfo;

struct ScriptLine {
    int number = 0;
    std::string text;               // the line as written, for messages
    std::vector<std::string> args;  // args[0] is the command; quoted strings are one argument
};

class ScriptRunner {
  public:
    // `step` runs one frame; by default engine.frame().
    explicit ScriptRunner(Engine& engine, std::function<void()> step = {});

    // Parses the whole scenario first: an unknown command or a wrong argument count fails here,
    // naming the line, before anything runs.
    bool load(const std::filesystem::path& file, std::string& error);
    bool loadText(const std::string& text, const std::string& name, std::string& error);

    // Runs every line; 0 when all hold, 1 at the first failing line (failure() says why).
    int run();
    const std::string& failure() const { return failure_; }

    // A command: returns "" when the line holds, else the reason it does not.
    using Command = std::function<std::string(ScriptRunner&, const ScriptLine&)>;
    // minArgs/maxArgs count the arguments after the command word.
    void addCommand(const std::string& name, int minArgs, int maxArgs, Command command);
    // A command whose first argument picks one of several forms ("expect pref KEY VALUE"); the
    // counts are of the arguments after that word. Checked when the scenario loads.
    void addSubcommand(const std::string& name, const std::string& sub, int minArgs, int maxArgs,
                       Command command);
    void markUnavailable(const std::string& name, int minArgs, int maxArgs,
                         const std::string& reason);

    // Helpers for commands.
    Engine& engine() { return engine_; }
    void step(int frames = 1);
    // Resolves "/Path/To/Object" or "Component.field" / "Component.field[3]" to an object;
    // nullptr with `error` set when it cannot.
    SceneObject* resolve(const std::string& target, std::string& error);
    // Resolves "Component.field" (first live component) or "TARGET:Component.field" to the
    // component and its declaration; `index` is >= 0 for "field[3]".
    struct FieldTarget {
        Component* component = nullptr;
        const FieldDesc* field = nullptr;
        int index = -1;
    };
    bool resolveField(const std::string& spec, FieldTarget& out, std::string& error);
    const LogCapture& log() const { return log_; }
    std::ostream& out() { return *out_; }
    void setOutput(std::ostream& o) { out_ = &o; }
    double untilTimeout() const { return 30.0; }

    static std::vector<std::string> tokenize(const std::string& line, std::string& error);

    // A `pad NAME down|up` or `pad AXIS VALUE` line: the control and its value (1/0 for a
    // button); "" when it holds, else why not. Shared by the headless pad and a window's.
    struct PadControl {
        const GamepadButtonInfo* button = nullptr;
        const GamepadAxisInfo* axis = nullptr;
        float value = 0;
    };
    static std::string padControl(const ScriptLine& line, PadControl& out);

  private:
    struct Entry {
        int minArgs, maxArgs;
        Command command;
    };
    static constexpr int kMaxArgs = 64;
    static std::string argCount(const Entry& e);
    void addBuiltins();
    void addStateCommands();  // set, place and the checks of state (script_state_commands.cpp)
    // The other families, each in its own script_*_commands.cpp.
    void addFlowCommands();    // wait, until, call, the device's clock and network, dump, quit
    void addExpectCommands();  // the checks of places, visibility, saved keys, scene, log
    void addSdkCommands();     // the simulated ads and consent SDKs
    void addInputCommands();   // taps, pointer, keys, pad, axes, the autopilot
    // The first live component of a type, remembered while it lives: `until` asks every frame,
    // and a scan of the whole scene each time cost more than the frame itself.
    Component* findLive(const std::string& type);

    Engine& engine_;
    std::function<void()> step_;
    std::map<std::string, Entry> commands_;
    std::map<std::string, std::map<std::string, Entry>> subcommands_;
    std::vector<ScriptLine> lines_;
    std::map<std::string, Ref<Component>> found_;
    std::string name_;
    std::string failure_;
    bool quit_ = false;
    LogCapture log_;
    std::ostream* out_;
};

}  // namespace wf
