// Whole text files for the player's own data (exported progress, kept runs): read with a size
// limit and a one-line error; written to a temporary file beside the target, synced and
// renamed over it, so a file is always either the old one or the whole new one.
#pragma once

#include <string>

namespace engine {

bool read_text_file(const std::string& file, std::string& text, std::string& error);
bool write_text_file(const std::string& file, const std::string& text, std::string& error);

}  // namespace engine
