#pragma once
// Rules for texts that come from outside (the packet server's replies, the updater's command
// line, files of the install folder) and that would otherwise reach a settings file, a command
// line or a path. Each kind of text has one rule, applied where the text enters.

#include <cstddef>
#include <string>

// A version as this system writes them: four parts of 1 to 9 decimal digits joined by dots, so
// ParseVersion reads every part exactly (no sign, blank or saturation) and the text is at most
// 39 bytes. Leading zeros are allowed: 1.0.0.01 is a version of its own.
constexpr std::size_t kVersionPartDigits = 9;
bool IsVersionText(const std::string& text);

// One field of the updater's command line, which is joined with ":" and cut at the first blank:
// no ":", no blank, no control character. `required`: the field may not be empty either.
bool IsCommandLineField(const std::string& text, bool required);

// A file name that stays in the folder it is looked up in: not empty, at most kMaxFileName bytes,
// no path separator, drive colon, "..", control character or character that Windows does not
// allow in a name (* ? " < > |), not only dots, and no DOS device (CON, PRN, AUX, NUL, COM1-COM9,
// LPT1-LPT9, CONIN$, CONOUT$ in any case, with any extension or trailing blanks, or followed at
// the end of the name by one byte above 0x7F, which may be a lead byte the file functions drop).
constexpr std::size_t kMaxFileName = 255;
bool IsSafeFileName(const std::string& name);
