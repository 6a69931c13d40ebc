/*
 * Turns the words typed after the program name into a filled Options, or into a one-line error for
 * the first problem found. The words are walked once from left to right; an option that takes a
 * value consumes the next word, and numbers go through two strict parsers. A sub-command as the
 * first word ends the walk at once and keeps the rest unread for its own parser. The check that
 * compares two options waits until the walk is over, since options may come in any order.
 */
#include "app/command_line.h"

#include <charconv>
#include <cmath>
#include <string>

namespace app {
namespace {

// True only when the whole text is one decimal number that fits 64 bits. from_chars takes no
// leading space or sign here, and the pointer test refuses leftovers: "12x" stops at the x and
// fails. On failure `out` may already be changed, to 12 in this case, so callers must drop it.
bool parse_u64(const std::string& s, uint64_t& out) {
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc{} && r.ptr == s.data() + s.size();
}

// Empty text is refused first, because strtof would stop at its start, which is also its end, and
// it would pass as 0. The finite test refuses "nan", "inf" and numbers too large for a float,
// which strtof turns into infinity.
bool parse_float(const std::string& s, float& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtof(s.c_str(), &end);
    return end == s.c_str() + s.size() && std::isfinite(out);
}

}  // namespace

// Defaults and limits are written out by hand here, so a change to Options or to the parser needs
// the same change in this text.
const char* usage_text() {
    return "usage: parkade [options]\n"
           "       parkade prefs [--prefs FILE] get KEY | set KEY VALUE [--float|--string] | list |\n"
           "                     export FILE.json | import FILE.json | clear\n"
           "       parkade content check [--content DIR] | schema | dump SCENE [--content DIR]\n"
           "       parkade runs [--prefs FILE] [--content DIR] list | export LEVEL FILE.run | import FILE.run\n"
           "\n"
           "options:\n"
           "  --scene NAME            start in this scene instead of build index 0\n"
           "  --headless              run with no window (no rendering unless --screenshot asks)\n"
           "  --frames N              quit after N frames\n"
           "  --fixed-dt S            every frame advances game time by exactly S seconds\n"
           "  --seed N                seed of the game's random generator (default 1)\n"
           "  --prefs FILE            preference store file (default: prefs.sqlite in the \"parkade\"\n"
           "                          folder of the user data folder, ~/.local/share/parkade/ on Linux)\n"
           "  --content DIR           content folder (default: found from the program's own location:\n"
           "                          ../share/parkade/content, content, ../content, then ./content)\n"
           "  --record FILE           write the input of every frame to FILE\n"
           "  --replay FILE           feed the input recorded in FILE\n"
           "  --screenshot FRAME:FILE.png   write a PNG of that frame (repeatable; last:FILE.png for the final one)\n"
           "  --dev                   developer keys act (clear saved data, add coins, merge meshes)\n"
           "  --log-level LEVEL       debug, info, warning, error or off (default info)\n"
           "  --fullscreen            start in full screen\n"
           "  --size WxH              window size (default 1280x720)\n"
           "  --help                  this text\n"
           "  --version               the game's version\n";
}

// On false, `o` can still hold the options read before the bad one. A repeated option overwrites
// its earlier value, except --screenshot, which adds to a list.
bool parse_command_line(const std::vector<std::string>& args, Options& o, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next word, whatever it looks like, and moves `i` onto it so the loop does not
        // read it again as an option. `a` still names the option, since it refers to the element
        // and not to the index.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        // An empty name would silently save or read nothing.
        auto path_value = [&](std::string& out) {
            if (!value(out)) return false;
            if (out.empty()) {
                error = a + " needs a file name, not an empty one";
                return false;
            }
            return true;
        };
        std::string v;
        // Sub-commands count only as the first word. Everything behind them is copied unparsed,
        // which leaves a --prefs or --content there to the sub-command.
        if (i == 0 && a == "prefs") {
            o.prefs_command = true;
            o.prefs_args.assign(args.begin() + 1, args.end());
            return true;
        } else if (i == 0 && a == "runs") {
            o.runs_command = true;
            o.runs_args.assign(args.begin() + 1, args.end());
            return true;
        } else if (i == 0 && a == "content") {
            o.content_command = true;
            o.content_args.assign(args.begin() + 1, args.end());
            return true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--dev") {
            o.dev = true;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--scene") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = "--scene needs a scene name";
                return false;
            }
            o.scene = v;
        } else if (a == "--frames") {
            if (!value(v)) return false;
            uint64_t n;
            if (!parse_u64(v, n)) {
                error = "--frames: '" + v + "' is not a whole number";
                return false;
            }
            o.frames = n;
        } else if (a == "--fixed-dt") {
            if (!value(v)) return false;
            float f;
            if (!parse_float(v, f) || f <= 0.0f || f > 1.0f) {
                error = "--fixed-dt: '" + v + "' is not a number of seconds in (0, 1]";
                return false;
            }
            o.fixed_dt = f;
        } else if (a == "--seed") {
            if (!value(v)) return false;
            if (!parse_u64(v, o.seed)) {
                error = "--seed: '" + v + "' is not a whole number";
                return false;
            }
        } else if (a == "--prefs") {
            if (!path_value(v)) return false;
            o.prefs = v;
        } else if (a == "--content") {
            if (!path_value(v)) return false;
            o.content = v;
            o.content_given = true;
        } else if (a == "--record") {
            if (!path_value(v)) return false;
            o.record = v;
        } else if (a == "--replay") {
            if (!path_value(v)) return false;
            o.replay = v;
        } else if (a == "--screenshot") {
            if (!value(v)) return false;
            // Split at the first colon, so the file name may hold more of them: "12:a:b.png" gives
            // frame 12 and "a:b.png".
            const size_t colon = v.find(':');
            Screenshot s;
            const bool last = colon != std::string::npos && v.substr(0, colon) == "last";
            if (last) s.frame = Screenshot::kLast;
            // A missing colon ends the condition before the position is used. "last" skips the
            // number parser, and the final test refuses an empty file name such as "12:".
            if (colon == std::string::npos || (!last && !parse_u64(v.substr(0, colon), s.frame)) ||
                colon + 1 >= v.size()) {
                error = "--screenshot: '" + v + "' is not FRAME:FILE.png";
                return false;
            }
            if (s.frame == 0) {
                error = "--screenshot: '" + v + "': frames are counted from 1";
                return false;
            }
            s.file = v.substr(colon + 1);
            o.screenshots.push_back(s);
        } else if (a == "--log-level") {
            if (!value(v)) return false;
            static const char* kLevels[] = {"debug", "info", "warning", "error", "off"};
            bool ok = false;
            for (const char* l : kLevels) ok = ok || v == l;
            if (!ok) {
                error = "--log-level: '" + v + "' is not debug, info, warning, error or off";
                return false;
            }
            o.log_level = v;
        } else if (a == "--size") {
            if (!value(v)) return false;
            const size_t x = v.find('x');
            uint64_t w = 0, h = 0;
            // "1280x720" splits at index 4 into 1280 and 720; a second x stays in the height text
            // and makes parse_u64 fail. The range test runs before the casts, so both values fit
            // an int.
            if (x == std::string::npos || !parse_u64(v.substr(0, x), w) || !parse_u64(v.substr(x + 1), h) || w < 64 ||
                h < 64 || w > 16384 || h > 16384) {
                error = "--size: '" + v + "' is not WxH (64 to 16384 each)";
                return false;
            }
            o.size = std::make_pair(static_cast<int>(w), static_cast<int>(h));
        } else {
            error = "unknown option '" + a + "' (see --help)";
            return false;
        }
    }
    // A picture of a frame the run never reaches would silently never be written.
    for (const Screenshot& s : o.screenshots) {
        // With --frames 10, frame 10 passes and 11 is refused. kLast is the largest 64-bit number,
        // so it has to be left out of the comparison.
        if (o.frames && s.frame != Screenshot::kLast && s.frame > *o.frames) {
            error = "--screenshot: frame " + std::to_string(s.frame) + " is past --frames " + std::to_string(*o.frames);
            return false;
        }
    }
    return true;
}

}  // namespace app
