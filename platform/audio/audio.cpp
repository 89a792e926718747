// Audio: source state, clip lengths from WAV headers, master volume and global pause.
#include "platform/audio/audio.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>

#include "platform/core/log.h"
#include "platform/store/pref_store.h"

namespace wf {

namespace {

// Length of a RIFF/WAVE file from its fmt and data chunks; < 0 when it is not one.
double wavLength(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return -1;
    char riff[12];
    // The header is "RIFF", a four-byte size and "WAVE". The size in the middle is read but not
    // checked.
    if (!in.read(riff, 12) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0)
        return -1;
    std::uint32_t byteRate = 0;
    // Walks the chunks in file order until the data chunk gives the length. Running out of file
    // before that fails the header read and returns -1, which is also what ends the loop on a
    // truncated file.
    for (;;) {
        char hdr[8];
        if (!in.read(hdr, 8)) return -1;
        std::uint32_t size;
        std::memcpy(&size, hdr + 4, 4);
        if (std::memcmp(hdr, "fmt ", 4) == 0) {
            char fmt[16];
            if (size < 16 || !in.read(fmt, 16)) return -1;
            std::memcpy(&byteRate, fmt + 8, 4);
            // The first 16 bytes of the chunk are already read, so only the rest is skipped.
            // Chunks are padded to an even length: a size of 18 skips 2 bytes, a size of 19 skips
            // 3 and the pad byte.
            in.seekg(std::streamoff(size - 16 + (size & 1)), std::ios::cur);
        } else if (std::memcmp(hdr, "data", 4) == 0) {
            // The byte rate comes from the fmt chunk, so that chunk has to precede data. This
            // check also keeps the division from running with zero.
            if (byteRate == 0) return -1;
            // 88200 bytes at 176400 bytes per second give 0.5 s. The size is the one the header
            // states; the samples are not read.
            return double(size) / double(byteRate);
        } else {
            in.seekg(std::streamoff(size + (size & 1)), std::ios::cur);
        }
    }
}

}  // namespace

const char* audioChannelName(AudioChannel c) {
    switch (c) {
        case AudioChannel::Music:
            return "music";
        case AudioChannel::Voice:
            return "voice";
        case AudioChannel::Effects:
            break;
    }
    return "effects";
}

// These are the preference keys, not the scene names from audioChannelName(): effects are saved
// under "Sound". Changing a key makes loadVolumes() miss values saved under the old one.
const char* Audio::volumeKey(AudioChannel c) {
    switch (c) {
        case AudioChannel::Music:
            return "Music";
        case AudioChannel::Voice:
            return "Voice";
        case AudioChannel::Effects:
            break;
    }
    return "Sound";
}

Audio::Audio(Engine& e) : engine_(e), backend_(std::make_unique<AudioBackend>()) {
    // No source has registered yet, so this only fills channel_ and sends nothing to the backend.
    loadVolumes(e.prefs());
}

void Audio::loadVolumes(const PrefStore& prefs) {
    for (int i = 0; i < kAudioChannels; ++i) {
        auto c = AudioChannel(i);
        float v = prefs.getFloat(volumeKey(c), 1);
        // Written as a negated range test so that NaN fails it too; std::clamp in
        // setChannelVolume() would let NaN through.
        if (!(v >= 0 && v <= 1)) {
            Log::warn(std::string("saved volume ") + volumeKey(c) + " = " + std::to_string(v) +
                          " is outside 0..1; using 1",
                      "audio");
            v = 1;
        }
        setChannelVolume(c, v);
    }
}

void Audio::setChannelVolume(AudioChannel c, float v) {
    channel_[int(c)] = std::clamp(v, 0.0f, 1.0f);
    for (AudioSource* s : sources_)
        if (s->mixChannel() == c) backend_->volume(*s, effectiveVolume(*s));
}

// The three factors multiply: a source at 0.5 in a channel at 0.8 under a master of 0.5 is heard
// at 0.2.
float Audio::effectiveVolume(const AudioSource& s) const {
    return s.volume * channel_[int(s.mixChannel())] * master_;
}

Audio& Audio::of(Engine& e) {
    if (auto* a = e.module<Audio>()) return *a;
    return e.addModule(std::make_unique<Audio>(e));
}

void Audio::setMasterVolume(float v) {
    master_ = std::clamp(v, 0.0f, 1.0f);
    for (AudioSource* s : sources_) backend_->volume(*s, effectiveVolume(*s));
}

void Audio::setPaused(bool p) {
    if (p == paused_) return;
    // The backend knows one pause state, the OR of both flags, and is called only when that
    // changes. If the game pauses during an interruption, no call is made, and ending the
    // interruption then makes none either; sound resumes once both flags are clear. After a change
    // the new state is simply !before.
    bool before = paused_ || interrupted_;
    paused_ = p;
    if ((paused_ || interrupted_) != before) backend_->globalPause(!before);
}

void Audio::setInterrupted(bool on) {
    if (on == interrupted_) return;
    bool before = paused_ || interrupted_;
    interrupted_ = on;
    if ((paused_ || interrupted_) != before) backend_->globalPause(!before);
}

void Audio::setBackend(std::unique_ptr<AudioBackend> b) {
    // A null argument installs the silent base backend, so backend() has an object to refer to.
    backend_ = b ? std::move(b) : std::make_unique<AudioBackend>();
}

std::filesystem::path Audio::clipFile(const std::string& path) const {
    return engine_.options().contentDir / path;
}

// Failures are cached as 0 like real lengths, which is why each bad path warns only once. A file
// added or replaced after the first query is not noticed.
double Audio::clipLength(const std::string& path) {
    auto it = lengths_.find(path);
    if (it != lengths_.end()) return it->second;
    double len = 0;
    auto file = clipFile(path);
    if (!std::filesystem::exists(file)) {
        Log::warn("missing sound " + file.string(), "audio");
    } else if ((len = wavLength(file)) < 0) {
        Log::warn("unreadable sound " + file.string() + ": not a WAV file", "audio");
        len = 0;
    }
    lengths_[path] = len;
    return len;
}

void Audio::frameEnd() {
    if (paused_) return;
    // Real time rather than game time: the time scale does not slow or stop the sources'
    // positions.
    double dt = engine_.clock().realDeltaTime();
    for (size_t i = 0; i < sources_.size(); ++i) sources_[i]->advance(dt);
}

AudioChannel AudioSource::mixChannel() const {
    if (channel == "music") return AudioChannel::Music;
    if (channel == "voice") return AudioChannel::Voice;
    return AudioChannel::Effects;
}

void AudioSource::awake() {
    if (channel != "music" && channel != "voice" && channel != "effects")
        Log::warn("sound source '" + object().name() + "': channel '" + channel +
                      "' is none of music, effects, voice; it plays as effects",
                  "audio");
    audio_ = &Audio::of(engine());
    // A raw pointer is kept here, so onDestroy() must take it out again before the object goes
    // away.
    audio_->sources_.push_back(this);
}

void AudioSource::onEnable() {
    // onDisable() stops the source, so a playOnAwake clip starts from the beginning at each
    // enabling, not just the first.
    if (playOnAwake && !playing_) play();
}

void AudioSource::onDisable() {
    stop();
}

void AudioSource::onDestroy() {
    // audio_ is set in awake(); without it the source was never registered.
    if (!audio_) return;
    audio_->backend().sourceGone(*this);
    std::erase(audio_->sources_, this);
}

void AudioSource::play() {
    if (!audio_ || !isActiveAndEnabled()) return;  // an inactive source stays silent
    if (clip.empty()) return;
    length_ = audio_->clipLength(clip);
    if (length_ <= 0) return;  // missing or unreadable: logged once by clipLength
    playing_ = true;
    paused_ = false;
    time_ = 0;
    ++starts_;
    // Volume and pitch go first, so the backend has both before the sound starts.
    audio_->backend().volume(*this, audio_->effectiveVolume(*this));
    audio_->backend().pitch(*this, pitch);
    audio_->backend().play(*this, audio_->clipFile(clip));
}

void AudioSource::playOneShot(const std::string& shot) {
    if (!audio_ || !isActiveAndEnabled() || shot.empty()) return;
    if (audio_->clipLength(shot) <= 0) return;  // missing or unreadable: logged once
    // playing_ and time_ stay untouched, so isPlaying() does not report a one-shot.
    ++oneShots_;
    lastOneShot_ = shot;
    audio_->backend().playOneShot(*this, audio_->clipFile(shot), audio_->effectiveVolume(*this));
}

void AudioSource::stop() {
    if (!playing_) return;
    playing_ = paused_ = false;
    time_ = 0;
    if (audio_) audio_->backend().stop(*this);
}

void AudioSource::pause() {
    if (!playing_ || paused_) return;
    paused_ = true;
    // audio_ needs no check here or in unPause(): playing_ becomes true only in play(), after
    // audio_ was tested.
    audio_->backend().pause(*this, true);
}

void AudioSource::unPause() {
    if (!playing_ || !paused_) return;
    paused_ = false;
    audio_->backend().pause(*this, false);
}

void AudioSource::setVolume(float v) {
    volume = std::clamp(v, 0.0f, 1.0f);
    if (audio_) audio_->backend().volume(*this, audio_->effectiveVolume(*this));
}

void AudioSource::setPitch(float rate) {
    // NaN and infinities become 1 before clamping; finite rates go to the nearest bound, so 8
    // becomes 4 and 0.1 becomes 0.25.
    float p = std::clamp(std::isfinite(rate) ? rate : 1.0f, kMinPitch, kMaxPitch);
    if (p == pitch) return;
    pitch = p;
    if (audio_) audio_->backend().pitch(*this, pitch);
}

void AudioSource::advance(double dt) {
    if (!playing_ || paused_) return;
    // Pitch speeds up looping clips only. A 2 s loop at 1.99 s with pitch 2 and a 0.02 s frame
    // reaches 2.03 s and wraps to 0.03 s; fmod also copes with a frame longer than the clip.
    time_ += loop ? dt * double(pitch) : dt;
    if (time_ < length_) return;
    if (loop) {
        time_ = length_ > 0 ? std::fmod(time_, length_) : 0;
    } else {
        // The end of a clip changes only this state; no stop is sent to the backend.
        playing_ = false;
        time_ = 0;
    }
}

void registerAudioComponents() {
    registerComponent<AudioSource>();
}

}  // namespace wf
