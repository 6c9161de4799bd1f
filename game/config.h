// config.h — the application settings the engine reads: canvas, scaling, frame rate, image
// suffixes, notification types and the application metadata.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace config {

struct ContentSettings {
    int width = 750;   // design canvas, canvas units
    int height = 1334; // portrait
    std::string scale = "letterbox";
    int fps = 60;
    std::string shaderPrecision = "highp";
    std::vector<std::pair<std::string, double>> imageSuffix = {{"@2x", 2.0}, {"@4x", 4.0}};
};

struct NotificationSettings {
    std::vector<std::string> iphoneTypes = {"badge", "sound", "alert"};
};

struct Metadata {
    std::string appName = "Kestrelle";
    std::string appVersion = "1.0.5";
    std::string appPackageId = "org.quellor.kestrelle";
    std::string mode = "release";
    std::string build = "2025.3721";
    std::string engineBuild = "2025.3721";
};

struct Application {
    ContentSettings content;
    NotificationSettings notification;
    Metadata metadata;
};

const Application& application();

} // namespace config
