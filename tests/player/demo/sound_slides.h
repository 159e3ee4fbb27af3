#pragma once
#include <cstdint>
#include <vector>

// A project of slides that each play a compressed sound, made from the player's own classes
// as the demo is: what the player goes through when a slide's sound object opens its graph.

// An MPEG-1 Layer III stream of `seconds` of mono silence at 48 kHz and 32 kbit/s: frames
// whose side information codes nothing. The graph takes the same splitter and decoder as for
// any compressed file.
std::vector<uint8_t> SilentMp3(float seconds);

// The slide's list that holds its sound object: the drawn one, or the second one, which is
// advanced and enabled with the slide but never drawn; or none, for the same slides without
// sounds.
enum class SoundList { kFirst, kSecond, kNone };

// `slides` slides, each faded in and out over a second and held for four, with a picture
// of its own and one compressed-sound object in `list` on a continuous timeline playing
// `mp3` (again at each end while the slide is shown), stored with the project under a name
// of the slide's own.
std::vector<uint8_t> SoundSlidesProjectBytes(int slides, const std::vector<uint8_t>& mp3,
                                             SoundList list = SoundList::kFirst);
