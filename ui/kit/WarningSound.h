// Plays a wave resource without waiting for it: the sound runs on a thread
// of its own while the caller goes on (typically to show a message box).
#pragma once

#include <functional>

// Starts the sound and returns at once. Without a sound device the display's
// bell rings instead.
void PlayWaveResourceAsync(int waveId);

// Tests replace the player to see which sounds were asked for; returns the
// previous one (empty = the real player).
using WavePlayer = std::function<void(int waveId)>;
WavePlayer SetWavePlayer(WavePlayer player);
