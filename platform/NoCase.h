#pragma once
// Names read from folders made on a system that ignores case ("SCREEN.PNG" for "screen.png").
#include <string>
#include <string_view>

// The path of the entry of dir named name, ignoring the case of ASCII letters: the exact spelling
// when it exists, else the first matching entry in byte order; empty when there is none or dir
// cannot be read.
std::string ResolveNoCase(const std::string& dir, std::string_view name);
