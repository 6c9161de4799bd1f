// The designer's other forms of an emitter description: .pex (XML) files, read into our JSON's
// keys, and textures embedded in a description as base64 of a gzip'd image file.
#include "engine/effects/emitter.h"

#include <nlohmann/json.hpp>
#include <tinyxml2.h>
#include <zlib.h>

#include <array>
#include <cctype>
#include <cmath>

namespace engine::effects {

namespace {

// A bad file must not make us inflate without bound; a particle image is a few kilobytes.
constexpr size_t maxImageBytes = 8u << 20;

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Standard or URL-safe alphabet; white space (line breaks in files) is skipped, '=' ends it.
bool base64Decode(std::string_view in, std::vector<uint8_t>& out, std::string& error) {
    static const std::array<int8_t, 256> table = [] {
        std::array<int8_t, 256> t{};
        t.fill(-1);
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i)
            t[static_cast<unsigned char>(alphabet[i])] = static_cast<int8_t>(i);
        t['-'] = 62;
        t['_'] = 63;
        return t;
    }();
    uint32_t bits = 0;
    int count = 0;
    out.reserve(in.size() / 4 * 3);
    for (size_t i = 0; i < in.size(); ++i) {
        const auto c = static_cast<unsigned char>(in[i]);
        if (std::isspace(c)) continue;
        if (c == '=') {
            for (size_t j = i + 1; j < in.size(); ++j)
                if (in[j] != '=' && !std::isspace(static_cast<unsigned char>(in[j]))) {
                    error = "data after the base64 padding";
                    return false;
                }
            break;
        }
        const int v = table[c];
        if (v < 0) {
            error =
                "not base64 (a '" + std::string(1, static_cast<char>(c)) + "' at " + std::to_string(i) + ")";
            return false;
        }
        bits = (bits << 6) | static_cast<uint32_t>(v);
        if (++count == 4) {
            out.push_back(static_cast<uint8_t>(bits >> 16));
            out.push_back(static_cast<uint8_t>(bits >> 8));
            out.push_back(static_cast<uint8_t>(bits));
            bits = 0;
            count = 0;
        }
    }
    if (count == 1) {
        error = "cut base64";
        return false;
    }
    if (count == 2) out.push_back(static_cast<uint8_t>(bits >> 4));
    if (count == 3) {
        out.push_back(static_cast<uint8_t>(bits >> 10));
        out.push_back(static_cast<uint8_t>(bits >> 2));
    }
    return true;
}

// gzip or zlib data, told apart by its header.
bool inflateAll(const std::vector<uint8_t>& in, std::vector<uint8_t>& out, std::string& error) {
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 32) != Z_OK) {
        error = "cannot start inflating";
        return false;
    }
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    std::array<uint8_t, 16384> chunk{};
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = chunk.data();
        zs.avail_out = static_cast<uInt>(chunk.size());
        rc = inflate(&zs, Z_NO_FLUSH);
        out.insert(out.end(), chunk.data(), chunk.data() + (chunk.size() - zs.avail_out));
        if (out.size() > maxImageBytes) {
            rc = Z_MEM_ERROR;
            break;
        }
        if (rc == Z_BUF_ERROR && zs.avail_in == 0) break; // cut short
    }
    inflateEnd(&zs);
    if (rc != Z_STREAM_END) {
        error = out.size() > maxImageBytes
                    ? "the image inflates past 8 MiB"
                    : "not gzip data" + std::string(zs.msg ? std::string(" (") + zs.msg + ")" : "");
        return false;
    }
    return true;
}

bool isImageFile(const std::vector<uint8_t>& b) {
    static const uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (b.size() >= 8 && std::equal(png, png + 8, b.begin())) return true;
    return b.size() >= 4 && ((b[0] == 'I' && b[1] == 'I' && b[2] == 42 && b[3] == 0) ||
                             (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && b[3] == 42));
}

// A number, a boolean (1 or 0) or else the text as it stands.
nlohmann::json attributeValue(const tinyxml2::XMLAttribute& a) {
    float f = 0;
    bool b = false;
    if (a.QueryFloatValue(&f) == tinyxml2::XML_SUCCESS) return std::isfinite(f) ? nlohmann::json(f) : nullptr;
    if (a.QueryBoolValue(&b) == tinyxml2::XML_SUCCESS) return b ? 1 : 0;
    return a.Value();
}

} // namespace

std::vector<uint8_t> decodeEmbeddedImage(std::string_view base64, std::string& error) {
    std::vector<uint8_t> raw;
    if (!base64Decode(base64, raw, error)) return {};
    if (isImageFile(raw)) return raw; // some tools leave the image uncompressed
    std::vector<uint8_t> image;
    if (!inflateAll(raw, image, error)) return {};
    if (!isImageFile(image)) {
        error = "the embedded data is not a PNG or TIFF image";
        return {};
    }
    return image;
}

PexConversion pexToDescription(std::string_view xml) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS)
        return {.error = "emitter: not valid XML (line " + std::to_string(doc.ErrorLineNum()) + ")"};
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (!root) return {.error = "emitter: an XML file without elements"};
    nlohmann::json out = nlohmann::json::object();
    bool yKey = false;
    for (const auto* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::string name = e->Name();
        const std::string key = lower(name);
        if (key == "texture") {
            if (const char* file = e->Attribute("name")) out["textureFileName"] = file;
            if (const char* data = e->Attribute("data")) out["textureImageData"] = data;
            continue;
        }
        if (key == "ycoordflipped") yKey = true;
        for (const auto* a = e->FirstAttribute(); a; a = a->Next()) {
            const std::string attr = lower(a->Name());
            nlohmann::json v = attributeValue(*a);
            if (attr == "value") {
                out[name] = std::move(v);
            } else if (attr == "x" || attr == "y") { // <gravity x= y=> is our gravityx, gravityy
                out[name + attr] = std::move(v);
            } else if (attr == "red" || attr == "green" || attr == "blue" || attr == "alpha") {
                // Colours are 0–1 here and 0–255 in our files.
                if (v.is_number()) v = v.get<double>() * 255.0;
                const char* channel = attr == "red"     ? "Red"
                                      : attr == "green" ? "Green"
                                      : attr == "blue"  ? "Blue"
                                                        : "Alpha";
                out[name + channel] = std::move(v);
            }
        }
    }
    // Authored for a y-down origin: what the file says up is up on screen without a flip.
    if (!yKey) out["yCoordFlipped"] = -1;
    // Text from the file may be any bytes; our JSON must be UTF-8.
    return {.json = out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
}

} // namespace engine::effects
