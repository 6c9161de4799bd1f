/*
 * Looks up clip art as SVG text and paints SVG text into a cairo context. Icon names are answered
 * from a catalogue that is built on first use for each art root, under a mutex, and only read
 * afterwards; other files are read on each request. Drawing is independent of the lookup: it takes
 * any SVG text and keeps the parsed documents in a cache of its own for each thread, so threads
 * share the catalogue but no librsvg handle.
 */
#include "art.h"

#include "output.h"

#include <librsvg/rsvg.h>
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace assetgen {

namespace fs = std::filesystem;

namespace {

constexpr const char* kEmojiIcons = "@iconify-json/fluent-emoji-flat/icons.json";

struct EmojiCatalogue {
    std::unordered_map<std::string, std::string> documents; // name -> full SVG
};

// A missing or unreadable icon file gives an empty catalogue, not null, so every name is then
// simply unknown.
std::shared_ptr<const EmojiCatalogue> loadCatalogue(const fs::path& artRoot) {
    auto catalogue = std::make_shared<EmojiCatalogue>();
    auto bytes = readBytes(artRoot / kEmojiIcons);
    if (!bytes) return catalogue;
    // With exceptions turned off, a syntax error yields a discarded value, which fails the
    // is_object test below.
    auto json = nlohmann::json::parse(*bytes, nullptr, false);
    if (!json.is_object() || !json.contains("icons")) return catalogue;
    // Sizes for icons that do not state their own.
    int defW = json.value("width", 16), defH = json.value("height", 16);
    auto document = [&](const nlohmann::json& icon, bool hFlip, bool vFlip) {
        int w = icon.value("width", defW), h = icon.value("height", defH);
        std::string body = icon.value("body", std::string());
        // A negative scale mirrors about the origin and moves the drawing out of the view box; the
        // translation brings it back. With a width of 32, x = 5 becomes -5, then 27.
        if (hFlip || vFlip)
            body = "<g transform=\"translate(" + std::to_string(hFlip ? w : 0) + " " +
                   std::to_string(vFlip ? h : 0) + ") scale(" + (hFlip ? "-1" : "1") + " " +
                   (vFlip ? "-1" : "1") + ")\">" + body + "</g>";
        return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) + "\" height=\"" +
               std::to_string(h) + "\" viewBox=\"0 0 " + std::to_string(w) + " " + std::to_string(h) + "\">" +
               body + "</svg>";
    };
    const auto& icons = json["icons"];
    for (auto it = icons.begin(); it != icons.end(); ++it)
        catalogue->documents[it.key()] = document(*it, false, false);
    if (json.contains("aliases") && json["aliases"].is_object()) {
        for (auto it = json["aliases"].begin(); it != json["aliases"].end(); ++it) {
            std::string parent = it->value("parent", std::string());
            // An alias gets an entry only if its parent is itself an icon; an alias of an alias is
            // passed over.
            if (!icons.contains(parent)) continue;
            catalogue->documents[it.key()] =
                document(icons[parent], it->value("hFlip", false), it->value("vFlip", false));
        }
    }
    return catalogue;
}

std::shared_ptr<const EmojiCatalogue> catalogueFor(const fs::path& artRoot) {
    static std::mutex mutex;
    static std::map<fs::path, std::shared_ptr<const EmojiCatalogue>> loaded;
    // Held during the load as well, so threads that arrive together wait for one parse instead of
    // each doing their own. An empty catalogue also fills the slot, so a failed load is not tried
    // again.
    std::lock_guard lock(mutex);
    auto& slot = loaded[artRoot];
    if (!slot) slot = loadCatalogue(artRoot);
    return slot;
}

struct HandleDeleter {
    void operator()(RsvgHandle* h) const { g_object_unref(h); }
};

// Parsed documents per thread: librsvg handles must not be shared across threads.
RsvgHandle* handleFor(std::string_view svg) {
    thread_local std::unordered_map<std::uint64_t, std::unique_ptr<RsvgHandle, HandleDeleter>> cache;
    auto key = hash64(svg);
    if (auto it = cache.find(key); it != cache.end()) return it->second.get();
    // Emptying the cache frees every handle this thread was given before, so a returned pointer is
    // good only until the next call here. drawSvg uses its handle at once and does not keep it.
    if (cache.size() > 400) cache.clear();
    GError* error = nullptr;
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
    // Failures are not cached; the same bad text is parsed again next time.
    if (!handle) {
        if (error) g_error_free(error);
        return nullptr;
    }
    return cache.emplace(key, std::unique_ptr<RsvgHandle, HandleDeleter>(handle)).first->second.get();
}

} // namespace

std::string checkArtPackages(const Context& context) {
    if (fs::exists(context.artRoot / kEmojiIcons) && fs::exists(context.artRoot / "flag-icons/flags"))
        return {};
    return "the art packages are missing in " + context.artRoot.string() + ": run scripts/setup.sh";
}

std::optional<std::string> emojiSvg(const Context& context, std::string_view name) {
    auto catalogue = catalogueFor(context.artRoot);
    auto it = catalogue->documents.find(std::string(name));
    if (it == catalogue->documents.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> artFile(const Context& context, const std::string& relativePath) {
    if (relativePath.find("..") != std::string::npos) return std::nullopt;
    return readBytes(context.artRoot / relativePath);
}

bool drawSvg(cairo_t* cr, std::string_view svg, double x, double y, double w, double h) {
    RsvgHandle* handle = handleFor(svg);
    if (!handle) return false;
    RsvgRectangle viewport{x, y, w, h};
    GError* error = nullptr;
    // librsvg 2.48 reports some icons drawn through a mirroring matrix as failed although it drew
    // them whole; what counts is that the document parsed and the context is still sound.
    rsvg_handle_render_document(handle, cr, &viewport, &error);
    if (error) g_error_free(error);
    // A cairo error is sticky, so this is also false when the context was already in error before
    // the call.
    return cairo_status(cr) == CAIRO_STATUS_SUCCESS;
}

} // namespace assetgen
