/*
 * Plays a wave resource through a replaceable player or, if none is set, through ALSA. Parsing the
 * wave and opening the device happen on the caller's thread, so a failure there can still ring the
 * bell; only writing the samples moves to a detached thread. g_playing is raised before the device
 * is opened and lowered by whichever path ends the attempt.
 */
#include "ui/kit/WarningSound.h"

#include "ui/kit/ResourceImages.h"

#include <alsa/asoundlib.h>
#include <wx/utils.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

namespace {

WavePlayer& PlayerSlot()
{
    static WavePlayer player;
    return player;
}

struct PcmSound {
    unsigned channels = 0;
    unsigned rate = 0;
    std::vector<std::int16_t> samples;
};

// Reads a canonical 16-bit PCM wave file: RIFF header, "fmt " and "data".
bool ParseWave(std::span<const unsigned char> bytes, PcmSound& sound)
{
    // Little-endian readers without a bounds check, so the size tests below must come first: bytes
    // 44 AC give 0xAC44, which is 44100.
    auto u16 = [&](size_t at) { return static_cast<unsigned>(bytes[at] | (bytes[at + 1] << 8)); };
    auto u32 = [&](size_t at) { return u16(at) | (u16(at + 2) << 16); };
    if (bytes.size() < 44 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return false;
    size_t at = 12;
    bool haveFormat = false;
    while (at + 8 <= bytes.size()) {
        const size_t size = u32(at + 4);
        const size_t body = at + 8;
        if (body + size > bytes.size())
            return false;
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && size >= 16) {
            if (u16(body) != 1 || u16(body + 14) != 16)
                return false;
            sound.channels = u16(body + 2);
            sound.rate = u32(body + 4);
            // A "data" chunk counts only after this; an earlier one is skipped like an unknown
            // chunk.
            haveFormat = true;
        } else if (std::memcmp(bytes.data() + at, "data", 4) == 0 && haveFormat) {
            sound.samples.resize(size / 2);
            for (size_t i = 0; i < sound.samples.size(); ++i)
                sound.samples[i] = static_cast<std::int16_t>(u16(body + 2 * i));
            return sound.channels > 0;
        }
        // Chunks are padded to an even length: a body of 5 bytes at 20 puts the next chunk at 26.
        at = body + size + (size & 1);
    }
    return false;
}

// One sound at a time: a second request while one plays is dropped, as a
// new box would follow the first one anyway.
std::atomic<bool> g_playing{false};

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void PlayOnDevice(snd_pcm_t* pcm, PcmSound sound)
{
    // Whole frames only: 7 samples in 2 channels make 3 frames, and the odd sample is left out.
    const snd_pcm_uframes_t frames = sound.samples.size() / sound.channels;
    snd_pcm_uframes_t done = 0;
    while (done < frames) {
        const snd_pcm_sframes_t written =
            snd_pcm_writei(pcm, sound.samples.data() + done * sound.channels, frames - done);
        if (written < 0) {
            if (snd_pcm_recover(pcm, static_cast<int>(written), 1) < 0)
                break;
            // done has not moved, so the same frames are written again after the recovery.
            continue;
        }
        done += static_cast<snd_pcm_uframes_t>(written);
    }
    // Waits for the queued frames to be heard; closing at once would cut off the end.
    snd_pcm_drain(pcm);
    snd_pcm_close(pcm);
    g_playing = false;
}

bool PlayThroughAlsa(int waveId)
{
    PcmSound sound;
    if (!ParseWave(LoadResWave(waveId), sound))
        return false;
    // Tests and sets in one step, so two callers cannot both start. A dropped request counts as
    // success, which keeps the bell silent.
    if (g_playing.exchange(true))
        return true;
    // ALSA would print its complaints about a missing card on stderr.
    static const bool quiet = [] {
        snd_lib_error_set_handler(IgnoreAlsaError);
        return true;
    }();
    (void)quiet;
    snd_pcm_t* pcm = nullptr;
    // Opening without blocking: a device held by another program must not
    // hold up the box that follows.
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
        g_playing = false;
        return false;
    }
    // Back to blocking mode, so that snd_pcm_writei waits for room in the buffer.
    if (snd_pcm_nonblock(pcm, 0) < 0 ||
        snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, sound.channels,
                           sound.rate, 1, 100000) < 0) {
        snd_pcm_close(pcm);
        g_playing = false;
        return false;
    }
    // The thread now owns the device handle and the samples, and closes the device itself.
    std::thread(PlayOnDevice, pcm, std::move(sound)).detach();
    return true;
}

}  // namespace

void PlayWaveResourceAsync(int waveId)
{
    if (const WavePlayer& player = PlayerSlot()) {
        player(waveId);
        return;
    }
    if (!PlayThroughAlsa(waveId))
        wxBell();
}

WavePlayer SetWavePlayer(WavePlayer player)
{
    return std::exchange(PlayerSlot(), std::move(player));
}
