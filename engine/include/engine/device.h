// device.h — launch options and the facts the game asks of the device.
//
// On a desktop the phone's answers come from options: --platform ios|android (default android),
// --environment simulator|device (default simulator), --store apple|google|none, --screen WxH,
// --locale xx_YY (default: the system's), --safe-area T,L,B,R (canvas units), --debug
// mode,service,video (debug builds only; other builds report it as an error). --store also takes
// amazon, samsung and huawei. Unknown or malformed options are reported, never guessed at.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {

enum class Platform : uint8_t { Android, Ios };
enum class Environment : uint8_t { Simulator, Device };
enum class StoreKind : uint8_t { Apple, Google, Amazon, Samsung, Huawei, None };

struct SafeArea {
    float top = 0, left = 0, bottom = 0, right = 0; // canvas units
};

struct DebugFlags {
    bool mode = false, service = false, video = false;
};

struct LaunchOptions {
    bool headless = false;
    bool driver = false;
    std::optional<std::string> documents; // --documents DIR
    std::optional<int64_t> time;          // --time EPOCH: the wall clock at start (seconds)
    std::optional<uint64_t> seed;         // --seed N
    Platform platform = Platform::Android;
    Environment environment = Environment::Simulator;
    std::optional<StoreKind> store;             // default: the platform's own store
    int screenWidth = 750, screenHeight = 1334; // pixels of the window or offscreen surface
    bool screenGiven = false;                   // --screen was given: a window opens at that size
    std::optional<std::string> locale;          // "xx_YY"
    SafeArea safeArea;
    DebugFlags debug;
    std::map<std::string, std::string> extra; // the app's own options ("--run-ms" → "3000"; flags → "")
};

// Options the app adds to the engine's: each name with its leading dashes.
struct ExtraOptions {
    std::vector<std::string> withValue; // e.g. "--resources"
    std::vector<std::string> flags;
};

struct LaunchParse {
    LaunchOptions options;
    std::vector<std::string> errors; // one line per bad option; the options hold their defaults
};

// Whether this build has the debug switches (--debug): debug builds only.
bool debugSwitchesBuilt();

// Without the program name.
LaunchParse parseLaunchOptions(const std::vector<std::string>& args, const ExtraOptions& extra = {});
LaunchParse parseLaunchOptions(int argc, char** argv, const ExtraOptions& extra = {});

struct DeviceInfo {
    Platform platform = Platform::Android;
    Environment environment = Environment::Simulator;
    StoreKind store = StoreKind::Google;
    std::string language = "en";  // ISO 639-1, lower case
    std::string country = "US";   // ISO 3166-1, upper case; may be empty
    std::string locale = "en_US"; // language "_" country
    // The player's languages, most preferred first, as given ("de-DE", "zh-Hans-CN"): --locale
    // alone, else the system's preferred locales; empty when neither names one.
    std::vector<std::string> preferredLanguages;
    int screenWidth = 750, screenHeight = 1334;
    SafeArea safeArea;
    float statusBarHeight = 0; // canvas units; the top inset
    DebugFlags debug;

    std::string platformName() const { return platform == Platform::Ios ? "ios" : "android"; }
    std::string environmentName() const {
        return environment == Environment::Device ? "device" : "simulator";
    }
    std::string storeName() const;
};

// The system locale from SDL's preferred locales or LANG/LC_ALL, when no option names one.
DeviceInfo makeDeviceInfo(const LaunchOptions& options);
// "de_DE", "de-DE", "de_DE.UTF-8", "de", "zh-Hans-CN" → language/country (a script subtag is
// skipped); false when it is not a locale.
bool splitLocale(const std::string& text, std::string& language, std::string& country);

} // namespace engine
