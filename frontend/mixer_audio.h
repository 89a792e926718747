// MixerAudio: the AudioBackend that plays AudioSources through SDL_mixer, one mixer channel per
// playing source. Without a sound device it opens SDL's dummy driver, so the game runs the same.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio.h"

struct Mix_Chunk;

namespace wf {

class MixerAudio : public AudioBackend {
  public:
    // Opens the mixer; nullptr (with `error`) only when not even the dummy driver opens.
    static std::unique_ptr<MixerAudio> open(std::string& error);
    ~MixerAudio() override;

    void play(AudioSource& s, const std::filesystem::path& file) override;
    void playOneShot(AudioSource& s, const std::filesystem::path& file, float effective) override;
    void stop(AudioSource& s) override;
    void pause(AudioSource& s, bool paused) override;
    void volume(AudioSource& s, float effective) override;
    void pitch(AudioSource& s, float rate) override;
    void globalPause(bool paused) override;
    void sourceGone(AudioSource& s) override;

    const std::string& driver() const { return driver_; }
    int playingChannels() const;

    struct Resampler;

  private:
    MixerAudio();
    int channelOf(const AudioSource& s) const;  // -1 when it has none now
    Mix_Chunk* chunk(const std::filesystem::path& file);

    std::string driver_;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::vector<const AudioSource*> owner_;  // by channel; a finished channel may be reused
    std::map<const AudioSource*, float> volumes_;
    bool globalPaused_ = false;
    // One per mixer channel: plays a looping clip at its source's rate in place of the mixer's
    // own copy (SDL_mixer has no pitch of its own).
    std::vector<std::unique_ptr<Resampler>> resamplers_;
    int deviceChannels_ = 2;
    bool resampleOk_ = false;  // the device takes 16-bit samples, which the resampler writes
};

}  // namespace wf
