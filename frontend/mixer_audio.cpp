// MixerAudio: AudioSource state mapped onto SDL_mixer channels.
#include "frontend/mixer_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>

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

// Reads the channel's clip with its own fractional position, linearly interpolated, and writes
// it over what the mixer copied for the channel; the channel volume applies afterwards. Runs
// on the audio thread: the rate is the only field the main thread changes while it plays.
struct MixerAudio::Resampler {
    std::atomic<float> rate{1};
    const Sint16* pcm = nullptr;
    size_t frames = 0;
    int channels = 2;
    double pos = 0;

    static void effect(int, void* stream, int len, void* self) {
        auto& r = *static_cast<Resampler*>(self);
        if (!r.pcm || r.frames < 2) return;
        auto* out = static_cast<Sint16*>(stream);
        const int ch = r.channels;
        const size_t n = size_t(len) / sizeof(Sint16) / size_t(ch);
        const double step = double(r.rate.load(std::memory_order_relaxed));
        const double frames = double(r.frames);
        double pos = r.pos;
        for (size_t i = 0; i < n; ++i) {
            size_t a = size_t(pos);
            size_t b = a + 1 == r.frames ? 0 : a + 1;
            float t = float(pos - double(a));
            const Sint16* pa = r.pcm + a * size_t(ch);
            const Sint16* pb = r.pcm + b * size_t(ch);
            for (int c = 0; c < ch; ++c)
                out[i * size_t(ch) + size_t(c)] = Sint16(float(pa[c]) + (float(pb[c] - pa[c])) * t);
            pos += step;
            if (pos >= frames) pos -= frames * std::floor(pos / frames);
        }
        r.pos = pos;
    }
};

MixerAudio::MixerAudio() = default;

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
    for (int i = 0; i < kChannels; ++i) m->resamplers_.push_back(std::make_unique<Resampler>());
    int freq = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&freq, &format, &channels) && format == AUDIO_S16SYS && channels > 0) {
        m->resampleOk_ = true;
        m->deviceChannels_ = channels;
    } else {
        Log::warn(
            "the sound device does not take 16-bit samples; engine and tyre sounds keep "
            "one pitch",
            "audio");
    }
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
    int ch = -1;
    if (s.loop && resampleOk_) {
        // The resampler goes on a free channel before the clip starts there, so the audio
        // thread never mixes the clip at the recorded rate in between.
        for (int i = 0; i < int(resamplers_.size()) && ch < 0; ++i)
            if (!Mix_Playing(i)) ch = i;
        if (ch >= 0) {
            Resampler& r = *resamplers_[size_t(ch)];
            r.pcm = reinterpret_cast<const Sint16*>(c->abuf);
            r.channels = deviceChannels_;
            r.frames = c->alen / (sizeof(Sint16) * size_t(deviceChannels_));
            r.pos = 0;
            r.rate.store(std::clamp(s.pitch, AudioSource::kMinPitch, AudioSource::kMaxPitch));
            if (!Mix_RegisterEffect(ch, &Resampler::effect, nullptr, &r)) ch = -1;
        }
        if (ch >= 0 && Mix_PlayChannel(ch, c, -1) < 0) {
            Mix_UnregisterAllEffects(ch);
            ch = -1;
        }
    } else {
        ch = Mix_PlayChannel(-1, c, s.loop ? -1 : 0);
    }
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

void MixerAudio::pitch(AudioSource& s, float rate) {
    int ch = channelOf(s);
    if (ch >= 0 && ch < int(resamplers_.size()))
        resamplers_[size_t(ch)]->rate.store(
            std::clamp(rate, AudioSource::kMinPitch, AudioSource::kMaxPitch),
            std::memory_order_relaxed);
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
