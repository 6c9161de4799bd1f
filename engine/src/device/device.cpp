/*
 * Reads the command line into LaunchOptions and turns those into a DeviceInfo. parseLaunchOptions
 * gathers its errors as text instead of stopping at the first, and a refused value leaves its
 * field as it was. makeDeviceInfo copies the platform, screen and insets, picks a store, and takes
 * the language from the first source that splits: the given locale, the system's preferred one,
 * then the environment variables. splitLocale serves both steps, so a locale accepted by the
 * parser also splits later.
 */
#include "engine/device.h"

#include <SDL2/SDL_locale.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>

namespace engine {

// Fixed when the program is built. When false, the parser refuses --debug and the usage text does
// not list it.
bool debugSwitchesBuilt() {
#ifdef KESTRELLE_DEBUG_SWITCHES
    return true;
#else
    return false;
#endif
}

std::string DeviceInfo::storeName() const {
    switch (store) {
    case StoreKind::Apple:
        return "apple";
    case StoreKind::Google:
        return "google";
    case StoreKind::Amazon:
        return "amazon";
    case StoreKind::Samsung:
        return "samsung";
    case StoreKind::Huawei:
        return "huawei";
    case StoreKind::None:
        return "none";
    }
    return "none";
}

namespace {

// The whole string must be used up: "12x" stops at the x and fails, and so does an empty string.
// from_chars also refuses leading spaces, a plus sign and numbers too large for T, and for an
// unsigned T a minus sign.
template <class T> bool parseNumber(const std::string& s, T& out) {
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Follows strtof, so forms such as "1e2" pass here though parseNumber refuses them. The end
// pointer must reach the end of the string, which refuses "12px".
bool parseFloat(const std::string& s, float& out) {
    char* end = nullptr;
    out = std::strtof(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size();
}

// Empty parts are kept: "1,,2" gives three parts and an empty string gives one. A trailing comma
// after four insets therefore makes five parts, and --safe-area refuses it.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t p = s.find(sep, start);
        parts.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos) break;
        start = p + 1;
    }
    return parts;
}

} // namespace

// Gives a lower-case language and an upper-case country, which may be empty: "en_us.UTF-8" gives
// "en" and "US", "fr" gives "fr" and "". The outputs are written only on success, so a failed call
// leaves the caller's strings alone.
bool splitLocale(const std::string& text, std::string& language, std::string& country) {
    std::string t = text.substr(0, text.find_first_of(".@")); // drop ".UTF-8" and "@euro"
    const auto sep = t.find_first_of("_-");
    std::string lang = t.substr(0, sep);
    std::string ctry = sep == std::string::npos ? "" : t.substr(sep + 1);
    // A script subtag ("Hans" of "zh-Hans-CN") comes before the region.
    if (const auto next = ctry.find_first_of("_-");
        next == 4 || (next == std::string::npos && ctry.size() == 4)) {
        // Four characters count as a script only if they are all letters: "zh-Hans" passes with no
        // country, while "en-1234" is refused.
        if (!std::all_of(ctry.begin(), ctry.begin() + 4,
                         [](char ch) { return std::isalpha(static_cast<unsigned char>(ch)); }))
            return false;
        ctry = next == std::string::npos ? "" : ctry.substr(next + 1);
    }
    // Three characters leave room for numeric regions such as "419". A further subtag fails here
    // or below: "en-US-x" leaves "US-x", which is too long.
    if (lang.size() < 2 || lang.size() > 3 || ctry.size() > 3) return false;
    for (char& c : lang) {
        // The cast matters because isalpha is undefined for the negative values a plain char can
        // hold.
        if (!std::isalpha(static_cast<unsigned char>(c))) return false;
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (char& c : ctry) {
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    language = lang;
    country = ctry;
    return true;
}

LaunchParse parseLaunchOptions(int argc, char** argv, const ExtraOptions& extra) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return parseLaunchOptions(args, extra);
}

// Walks the arguments once; an option with a value also uses up the argument after it. When an
// option is repeated the last accepted value wins, except that --debug flags add up. Options and
// errors come back together, so the caller must look at the errors before it uses the options.
LaunchParse parseLaunchOptions(const std::vector<std::string>& args, const ExtraOptions& extra) {
    LaunchParse r;
    LaunchOptions& o = r.options;
    auto bad = [&](const std::string& opt, const std::string& v, const char* want) {
        r.errors.push_back("option " + opt + ": \"" + v + "\" is not " + want);
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--headless") {
            o.headless = true;
            continue;
        }
        if (a == "--driver") {
            o.driver = true;
            continue;
        }
        if (std::find(extra.flags.begin(), extra.flags.end(), a) != extra.flags.end()) {
            // The key's presence is the signal; a flag has no value to store.
            o.extra[a] = "";
            continue;
        }
        const bool extraValue =
            std::find(extra.withValue.begin(), extra.withValue.end(), a) != extra.withValue.end();
        static const char* withValue[] = {"--documents",   "--time",  "--seed",   "--platform",
                                          "--environment", "--store", "--screen", "--locale",
                                          "--safe-area",   "--debug"};
        bool known = false;
        for (const char* w : withValue)
            known = known || a == w;
        known = known || extraValue;
        // An unknown option takes no value with it, so in "--foo 3" the 3 is reported as unknown
        // too.
        if (!known) {
            r.errors.push_back("unknown option \"" + a + "\"");
            continue;
        }
        if (i + 1 >= args.size()) {
            r.errors.push_back("option " + a + " needs a value");
            continue;
        }
        // The next argument is taken whatever it looks like: "--seed --headless" reports a bad
        // number and does not turn headless on.
        const std::string v = args[++i];
        // Tested first, so a game's option with the name of a built-in one goes to extra and
        // leaves the built-in field unset.
        if (extraValue) {
            o.extra[a] = v;
        } else if (a == "--documents") {
            o.documents = v;
        } else if (a == "--time") {
            int64_t t = 0;
            if (parseNumber(v, t) && t >= 0)
                o.time = t;
            else
                bad(a, v, "seconds since 1970");
        } else if (a == "--seed") {
            uint64_t s = 0;
            if (parseNumber(v, s))
                o.seed = s;
            else
                bad(a, v, "a whole number");
        } else if (a == "--platform") {
            if (v == "ios")
                o.platform = Platform::Ios;
            else if (v == "android")
                o.platform = Platform::Android;
            else
                bad(a, v, "ios or android");
        } else if (a == "--environment") {
            if (v == "simulator")
                o.environment = Environment::Simulator;
            else if (v == "device")
                o.environment = Environment::Device;
            else
                bad(a, v, "simulator or device");
        } else if (a == "--store") {
            if (v == "apple")
                o.store = StoreKind::Apple;
            else if (v == "google")
                o.store = StoreKind::Google;
            else if (v == "amazon")
                o.store = StoreKind::Amazon;
            else if (v == "samsung")
                o.store = StoreKind::Samsung;
            else if (v == "huawei")
                o.store = StoreKind::Huawei;
            else if (v == "none")
                o.store = StoreKind::None;
            else
                bad(a, v, "apple, google, amazon, samsung, huawei or none");
        } else if (a == "--screen") {
            const auto x = v.find('x');
            int w = 0, h = 0;
            // Both sides must parse in full and lie from 1 to 8192. "800x600" passes; "800x600x2"
            // fails, since the text after the first x is "600x2".
            if (x != std::string::npos && parseNumber(v.substr(0, x), w) && parseNumber(v.substr(x + 1), h) &&
                w > 0 && h > 0 && w <= 8192 && h <= 8192) {
                o.screenWidth = w;
                o.screenHeight = h;
                o.screenGiven = true;
            } else {
                bad(a, v, "WIDTHxHEIGHT");
            }
        } else if (a == "--locale") {
            std::string l, c;
            // The split only checks the text. The locale is stored as typed, and makeDeviceInfo
            // splits it again.
            if (splitLocale(v, l, c))
                o.locale = v;
            else
                bad(a, v, "a locale like en_US");
        } else if (a == "--safe-area") {
            const auto parts = split(v, ',');
            float f[4] = {};
            bool ok = parts.size() == 4;
            // The ok in the condition ends the loop at the first bad inset, and keeps parts[k]
            // from being read unless there are exactly four.
            for (size_t k = 0; ok && k < 4; ++k)
                ok = parseFloat(parts[k], f[k]) && f[k] >= 0;
            if (ok)
                o.safeArea = {f[0], f[1], f[2], f[3]};
            else
                bad(a, v, "four insets T,L,B,R");
        } else if (a == "--debug") {
            if (!debugSwitchesBuilt()) {
                r.errors.push_back("option --debug: the debug switches exist in debug builds only");
                continue;
            }
            // Empty pieces are passed over, so "mode,,video" sets two flags. A wrong name is
            // reported by itself, and the good ones beside it still take effect.
            for (const auto& flag : split(v, ',')) {
                if (flag == "mode")
                    o.debug.mode = true;
                else if (flag == "service")
                    o.debug.service = true;
                else if (flag == "video")
                    o.debug.video = true;
                else if (!flag.empty())
                    bad(a, flag, "mode, service or video");
            }
        }
    }
    return r;
}

DeviceInfo makeDeviceInfo(const LaunchOptions& o) {
    DeviceInfo d;
    d.platform = o.platform;
    d.environment = o.environment;
    // Without a given store the platform decides: Apple for iOS, otherwise Google. A given "none"
    // is a real choice and is kept.
    d.store = o.store ? *o.store : (o.platform == Platform::Ios ? StoreKind::Apple : StoreKind::Google);
    d.screenWidth = o.screenWidth;
    d.screenHeight = o.screenHeight;
    d.safeArea = o.safeArea;
    d.statusBarHeight = o.safeArea.top;
    d.debug = o.debug;
    std::string lang, country;
    bool found = o.locale && splitLocale(*o.locale, lang, country);
    // A given locale stands in for the system's list, which is then not read.
    if (found) d.preferredLanguages = {*o.locale};
    if (!found) {
        if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
            // SDL ends the array with an entry whose language is null, and a country may be null
            // as well. The array is released by one SDL_free.
            for (const SDL_Locale* l = locales; l->language; ++l)
                d.preferredLanguages.push_back(std::string(l->language) +
                                               (l->country ? std::string("-") + l->country : ""));
            // Only the first preferred locale is tried. If it does not split, the environment
            // variables are next, but the list gathered here stays.
            if (!d.preferredLanguages.empty())
                found = splitLocale(d.preferredLanguages.front(), lang, country);
            SDL_free(locales);
        }
    }
    if (!found) {
        // In POSIX order of precedence. "C" and "POSIX" name no language; "C.UTF-8" is passed over
        // too, because its language part is one letter long.
        for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* v = std::getenv(var);
            if (v && *v && std::string(v) != "C" && std::string(v) != "POSIX" &&
                splitLocale(v, lang, country)) {
                found = true;
                break;
            }
        }
    }
    // When no source splits, the three fields keep their defaults. The locale is rebuilt from its
    // parts, so "en-us" becomes "en_US".
    if (found) {
        d.language = lang;
        d.country = country;
        d.locale = country.empty() ? lang : lang + "_" + country;
    }
    return d;
}

} // namespace engine
