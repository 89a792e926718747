// MixerAudio: AudioSource state mapped onto SDL_mixer channels.
#include "frontend/mixer_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

#include "platform/core/log.h"

namespace wf {

namespace {
constexpr int kChannels = 32;

bool openMixer() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}
}  // namespace

std::unique_ptr<MixerAudio> MixerAudio::open(std::string& error) {
    // A machine without sound cards would have ALSA print a screenful before it fails.
    std::error_code ec;
    if (!SDL_getenv("SDL_AUDIODRIVER") && !std::filesystem::exists("/dev/snd", ec))
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    if (!openMixer()) {
        std::string first = SDL_GetError();
        // No sound card (a server, a container): the dummy driver keeps timing and state.
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        if (!openMixer()) {
            error = "no audio, not even SDL's dummy driver: " + std::string(SDL_GetError());
            return nullptr;
        }
        Log::info("no sound device (" + first + "); sound goes to SDL's dummy driver", "audio");
    }
    std::unique_ptr<MixerAudio> m(new MixerAudio());
    const char* d = SDL_GetCurrentAudioDriver();
    m->driver_ = d ? d : "";
    Mix_AllocateChannels(kChannels);
    m->owner_.assign(kChannels, nullptr);
    return m;
}

MixerAudio::~MixerAudio() {
    Mix_HaltChannel(-1);
    for (auto& [p, c] : chunks_)
        if (c) Mix_FreeChunk(c);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudio::chunk(const std::filesystem::path& file) {
    auto it = chunks_.find(file.string());
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* c = Mix_LoadWAV(file.c_str());
    if (!c) Log::warn("sound '" + file.string() + "' does not load: " + Mix_GetError(), "audio");
    chunks_[file.string()] = c;
    return c;
}

int MixerAudio::channelOf(const AudioSource& s) const {
    for (int ch = 0; ch < int(owner_.size()); ++ch)
        if (owner_[size_t(ch)] == &s) return ch;
    return -1;
}

void MixerAudio::play(AudioSource& s, const std::filesystem::path& file) {
    stop(s);
    Mix_Chunk* c = chunk(file);
    if (!c) return;
    int ch = Mix_PlayChannel(-1, c, s.loop ? -1 : 0);
    if (ch < 0) {
        Log::warn("no free sound channel for " + file.filename().string(), "audio");
        return;
    }
    if (ch >= int(owner_.size())) owner_.resize(size_t(ch) + 1, nullptr);
    owner_[size_t(ch)] = &s;
    auto v = volumes_.find(&s);
    Mix_Volume(ch, int(std::lround(std::clamp(v == volumes_.end() ? 1.0f : v->second, 0.0f, 1.0f) *
                                   MIX_MAX_VOLUME)));
    if (globalPaused_) Mix_Pause(ch);
}

void MixerAudio::playOneShot(AudioSource&, const std::filesystem::path& file, float effective) {
    Mix_Chunk* c = chunk(file);
    if (!c) return;
    // A channel of its own that no source owns, so the source's own clip plays on.
    int ch = Mix_PlayChannel(-1, c, 0);
    if (ch < 0) {
        Log::warn("no free sound channel for " + file.filename().string(), "audio");
        return;
    }
    if (ch < int(owner_.size())) owner_[size_t(ch)] = nullptr;
    Mix_Volume(ch, int(std::lround(std::clamp(effective, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    if (globalPaused_) Mix_Pause(ch);
}

void MixerAudio::stop(AudioSource& s) {
    int ch = channelOf(s);
    if (ch < 0) return;
    owner_[size_t(ch)] = nullptr;
    Mix_HaltChannel(ch);
}

void MixerAudio::pause(AudioSource& s, bool paused) {
    int ch = channelOf(s);
    if (ch < 0) return;
    if (paused)
        Mix_Pause(ch);
    else if (!globalPaused_)
        Mix_Resume(ch);
}

void MixerAudio::volume(AudioSource& s, float effective) {
    volumes_[&s] = effective;
    int ch = channelOf(s);
    if (ch >= 0)
        Mix_Volume(ch, int(std::lround(std::clamp(effective, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

void MixerAudio::globalPause(bool paused) {
    globalPaused_ = paused;
    if (paused) {
        Mix_Pause(-1);
        return;
    }
    // Sources paused on their own stay paused; one-shots (no owner) go on.
    int channels = Mix_AllocateChannels(-1);
    for (int ch = 0; ch < channels; ++ch) {
        const AudioSource* o = ch < int(owner_.size()) ? owner_[size_t(ch)] : nullptr;
        if (!o || !o->isPaused()) Mix_Resume(ch);
    }
}

void MixerAudio::sourceGone(AudioSource& s) {
    stop(s);
    volumes_.erase(&s);
}

int MixerAudio::playingChannels() const {
    return Mix_Playing(-1);
}

}  // namespace wf
