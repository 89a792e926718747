// Audio: AudioSource components and the engine's audio state (master volume, global pause).
// The null backend keeps exact state for headless runs; a frontend backend plays the sound.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/describe.h"
#include "platform/core/engine.h"

namespace wf {

class AudioSource;
class PrefStore;

// The three parts of the mix a player sets apart. A source names its part in the scene.
enum class AudioChannel { Music, Effects, Voice };
inline constexpr int kAudioChannels = 3;
const char* audioChannelName(AudioChannel c);  // "music", "effects", "voice"

// What actually makes sound. The default does nothing; the frontend installs a real one.
class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    virtual void play(AudioSource&, const std::filesystem::path& /*file*/) {}
    // A clip played once on top of whatever the source plays; nothing follows it afterwards.
    virtual void playOneShot(AudioSource&, const std::filesystem::path& /*file*/,
                             float /*effective*/) {}
    virtual void stop(AudioSource&) {}
    virtual void pause(AudioSource&, bool /*paused*/) {}
    virtual void volume(AudioSource&, float /*effective*/) {}
    // Playback rate of a looping source's clip, 1 as recorded: the pitch and the speed rise
    // together, as a tape played faster does.
    virtual void pitch(AudioSource&, float /*rate*/) {}
    virtual void globalPause(bool /*paused*/) {}
    virtual void sourceGone(AudioSource&) {}
};

class Audio : public EngineModule {
  public:
    static Audio& of(Engine& e);  // created on first use

    float masterVolume() const { return master_; }
    void setMasterVolume(float v);
    // A part of the mix, 0..1, on top of each source's own volume and the master volume. Saved
    // under its key ("Music", "Sound", "Voice") by whoever the player sets it with.
    float channelVolume(AudioChannel c) const { return channel_[int(c)]; }
    void setChannelVolume(AudioChannel c, float v);
    static const char* volumeKey(AudioChannel c);
    // Every part from its saved key (1 where none is saved, or the value is out of range).
    void loadVolumes(const PrefStore& prefs);
    // What the player hears of a source: its volume times its part's volume times the master.
    float effectiveVolume(const AudioSource& s) const;

    bool paused() const { return paused_; }
    void setPaused(bool p);  // every sound holds where it is
    // Held while something outside the game covers it (a full-screen ad), apart from the game's
    // own pause: ending one never ends the other.
    bool interrupted() const { return interrupted_; }
    void setInterrupted(bool on);

    void setBackend(std::unique_ptr<AudioBackend> b);
    AudioBackend& backend() { return *backend_; }

    // Seconds of the clip at `path` (content-relative); 0 with one warning line when the file is
    // missing or not a sound this platform reads (WAV).
    double clipLength(const std::string& path);
    std::filesystem::path clipFile(const std::string& path) const;

    void frameEnd() override;
    explicit Audio(Engine& e);

  private:
    friend class AudioSource;
    Engine& engine_;
    float master_ = 1;
    float channel_[kAudioChannels] = {1, 1, 1};
    bool paused_ = false;
    bool interrupted_ = false;
    std::unique_ptr<AudioBackend> backend_;
    std::map<std::string, double> lengths_;
    std::vector<AudioSource*> sources_;
};

class AudioSource : public Behaviour {
  public:
    static constexpr const char* kTypeName = "AudioSource";

    std::string clip;  // content path, e.g. "sounds/horn.wav"
    bool loop = false;
    float volume = 1;
    bool playOnAwake = false;
    std::string subtitle;             // the words of the clip, shown as a caption while it plays
    std::string channel = "effects";  // "music", "effects" or "voice": its part of the mix
    // Playback rate, 1 as recorded (2 an octave up). Applies to looping sources: a clip played
    // once keeps its own length.
    float pitch = 1;
    static void describe(Describe<AudioSource>& d) {
        d.field("clip", &AudioSource::clip).field("loop", &AudioSource::loop);
        d.field("volume", &AudioSource::volume).range(0, 1);
        d.field("playOnAwake", &AudioSource::playOnAwake);
        d.field("subtitle", &AudioSource::subtitle);
        d.field("channel", &AudioSource::channel);
        d.field("pitch", &AudioSource::pitch).range(kMinPitch, kMaxPitch);
    }
    static constexpr float kMinPitch = 0.25f, kMaxPitch = 4;
    // The part `channel` names; effects for a name that is none (logged once at awake).
    AudioChannel mixChannel() const;

    void play();  // from the start
    void stop();
    void pause();  // holds the position; play() restarts, unPause() goes on
    void unPause();
    // Plays `clip` once over anything the source is playing (its own clip goes on). Silent while
    // the source is inactive; a missing file is logged once.
    void playOneShot(const std::string& clip);
    int oneShotsPlayed() const { return oneShots_; }
    const std::string& lastOneShot() const { return lastOneShot_; }
    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return playing_ && paused_; }
    double time() const { return time_; }
    int timesStarted() const { return starts_; }
    void setVolume(float v);
    void setPitch(float rate);  // clamped to kMinPitch..kMaxPitch

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    friend class Audio;
    void advance(double dt);
    bool playing_ = false;
    bool paused_ = false;
    double time_ = 0;
    double length_ = 0;
    int starts_ = 0;
    int oneShots_ = 0;
    std::string lastOneShot_;
    Audio* audio_ = nullptr;
};

void registerAudioComponents();

}  // namespace wf
