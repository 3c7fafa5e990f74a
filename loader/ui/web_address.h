#pragma once
// Web addresses that leave the launcher: the shell opens them (link buttons) and the browser
// panes load them. Only a well-formed http or https address goes, so that no text of a skin or of
// DistributeID.dat can reach the shell or a browser's command line as anything but one address.

#include <string>

// True for a well-formed http or https address:
//   scheme "http" or "https" (any case), then "://";
//   an authority up to the first '/', '?' or '#': optional user information ending in '@'
//   (letters, digits, "-._~!$&'()*+,;=:" and %HH), a host, and optionally ':' and a port;
//   the host: letters, digits, '-', '.', '_' (at least one), or an address in brackets (hex
//   digits, ':' and '.');
//   the port: 1 to 5 digits, at most 65535;
//   after the authority only the characters an address may hold: letters, digits,
//   "-._~:/?#[]@!$&'()*+,;=" and '%' followed by two hex digits.
// So no blank, quote, control or non-ASCII byte, and none of <>\^`{|}, anywhere.
bool IsWebAddress(const std::string& address);

// The text made safe to stand in an address: every byte other than a letter, a digit or one of
// "-._~" becomes %HH (upper-case hex). A server decodes it back to the same bytes.
std::string PercentEncode(const std::string& text);
