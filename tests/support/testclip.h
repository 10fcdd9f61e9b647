#pragma once

#include <string>

// Makes a short H.264 test clip (no sound) with Debian's ffmpeg in sFolder and
// returns its path, or an empty text when ffmpeg fails.
std::string MakeTestClip(const std::string& sFolder, double fSeconds = 2.0, int nWidth = 320, int nHeight = 240);
