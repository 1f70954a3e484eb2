// Media the tests make for themselves with GStreamer, each on first use,
// in a temporary folder that is removed when the test process ends.
#pragma once

#include <cstddef>
#include <string>

namespace testmedia {

std::string folder();

// Sound is a sine at 44.1 kHz, stereo; lengths are nominal.
std::string wav();             // 0.5 s
std::string longWav();         // 1.2 s
std::string fourWav();         // 4 s
std::string mp3();             // 0.5 s, variable bit rate
std::string fourMp3();         // 4 s, constant bit rate, no header
std::string mp2();             // 0.5 s
std::string fourMp2();         // 4 s
std::string avi();             // 0.5 s, 176x144 JPEG pictures of a moving ball, with sound
std::string undecodableAvi();  // avi() with its pictures' format renamed to one nobody reads
std::string cutMp3();          // a 1.2 s constant-rate MP3 cut after half its bytes: plays 0.6 s

// An MP3 of a 44.1 kHz stereo WAV as LAME writes one: constant 192 kbit/s
// behind an Info frame whose LAME tag gives the encoder's delay and padding,
// by which a decoder trims the sound back to the WAV's `samples`.
std::string lameMp3(const std::string& wav, const std::string& name, int samples);

// A file made once by a gst-launch description whose "out" element is a filesink.
std::string encoded(const std::string& name, const std::string& description);
// A sine of this many tenths of a second, as a description's source.
std::string sineSource(int tenths);

// A file with exactly these bytes; random ones come from a fixed seed.
std::string bytesFile(const std::string& name, const std::string& bytes);
std::string randomBytes(std::size_t size);
// The first bytes of a file (all of them by default).
std::string bytesOf(const std::string& path, std::size_t count = std::string::npos);

}  // namespace testmedia
