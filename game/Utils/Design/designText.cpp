/*
 * Makes the game's texts and keeps them within their limits. newArcheGlowText is the hub: it picks
 * the arched, outlined or plain builder, and the first two call it again for their parts with the
 * setting they have handled removed, which ends the recursion. At the bottom of each part is a
 * DesignText, which lowers its font size until it fits. Outlined texts are groups whose copies
 * follow the main text, while arched texts are laid out once from measured letter widths.
 * textReport walks the finished tree and describes the visible texts.
 */
#include "Utils/Design/designText.h"

#include "Utils/Design/designScene.h"

#include "GameModel/Locales.h"

#include "engine/utf8.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace designText {
namespace {

constexpr double kDefaultFontSize = 24;
constexpr double kSmallestFontSize = 5;

// The chain must hold at least one font: its front becomes the main font and the rest, in order,
// the fallbacks. Without a language, the loaded interface language chooses them.
engine::TextParams engineParams(const TextParams& p) {
    auto fonts = designFont::fontChain(p.font ? designFont::fontFile(p.font->name) : std::string(),
                                       p.language.value_or(locales.loadedLanguage()));
    const std::string first = fonts.front();
    fonts.erase(fonts.begin());
    return {.text = p.text,
            .font = first,
            .fallbackFonts = std::move(fonts),
            .fontSize = p.fontSize.value_or(kDefaultFontSize),
            .width = p.width,
            .height = p.height,
            .align = p.align};
}

// The parameters of a text made inside a group at its origin: the group carries x and y.
TextParams atOrigin(TextParams p) {
    p.group = nullptr;
    p.x = 0;
    p.y = 0;
    return p;
}

double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

} // namespace

// The first branch keeps large whole numbers out of exponent form: 123456789012345 has 15 digits,
// more than the 14 that %.14g shows. Whole values from 1e15 up, fractions and non-finite values
// take the second branch, where 2.50 gives "2.5" and 0.1 + 0.2 gives "0.3".
std::string numberText(double value) {
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", value);
        return buf;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.14g", value);
    return buf;
}

// ---- DesignText

std::shared_ptr<DesignText> DesignText::create(engine::Resources& resources, const TextParams& params) {
    auto t = engine::makeDisplayObject<DesignText>();
    t->resources_ = &resources;
    t->params_ = engineParams(params);
    t->params_.fontSize = std::max(1.0, t->params_.fontSize);
    // Taken after the clamp to 1 but before checkMaxWidth, so it records the size from which
    // shrinking starts.
    t->designFontSize = t->params_.fontSize;
    t->relayout();
    t->setAnchor(params.anchorX, params.anchorY);
    t->setPosition(params.x, params.y);
    t->setFillColor(params.fillColor.value_or(designColor::white));
    t->maxTextWidth = params.maxWidth;
    t->maxTextLines = params.maxLines;
    // Needs the layout, the font size and both limits in place, since it compares the measured
    // width and line count with them.
    t->checkMaxWidth();
    if (params.group) params.group->insert(t);
    return t;
}

// The size left by an earlier, longer value stays: a text shrunk from 24 to 18 shows a later short
// value at 18 too.
void DesignText::setText(std::string_view value) {
    engine::Text::setText(std::string(value));
    checkMaxWidth();
}

void DesignText::checkMaxWidth() {
    const auto tooBig = [&] {
        return (maxTextWidth && width() > *maxTextWidth) || (maxTextLines && lines() > *maxTextLines);
    };
    // If width grows in step with size, a text 240 wide at size 24 with a limit of 200 stops at
    // 20, where it is exactly 200. From 5.5 the step goes to 5, not 4.5. At 5 the loop ends even
    // if the text is still too big, and a text made smaller than 5 is left as it is.
    while (tooBig() && fontSize() > kSmallestFontSize)
        setFontSize(std::max(kSmallestFontSize, fontSize() - 1));
}

// ---- OutlineText, ArchedText

std::shared_ptr<OutlineText> OutlineText::create() {
    return engine::makeDisplayObject<OutlineText>();
}

// The cast also gives null while mainText is unset, so setText does nothing before the group is
// filled.
DesignText* OutlineText::mainDesignText() const {
    return dynamic_cast<DesignText*>(mainText.get());
}

void OutlineText::setText(std::string_view value) {
    auto* main = mainDesignText();
    if (!main) return; // an arched text is built again to change it
    main->setText(value);
    // The main text goes first because its size after shrinking is the one the copies take. Their
    // size is set after their text, so it overrides any shrinking of their own and the outline
    // stays aligned.
    for (const auto& g : glowTexts)
        if (auto* t = dynamic_cast<DesignText*>(g.get())) {
            t->setText(value);
            t->setFontSize(main->fontSize()); // copies follow the main text's shrinking
        }
}

std::shared_ptr<ArchedText> ArchedText::create() {
    return engine::makeDisplayObject<ArchedText>();
}

// ---- operations

std::shared_ptr<DesignText> newText(const TextParams& params) {
    return DesignText::create(designScene::resources(), params);
}

namespace {
void reportTexts(const engine::DisplayObject& o, nlohmann::json& out) {
    // Returning here skips the whole subtree, so texts inside a hidden or fully transparent group
    // are left out as well.
    if (!o.isVisible() || o.alpha() <= 0) return;
    if (const auto* t = dynamic_cast<const DesignText*>(&o)) {
        if (t->text().empty()) return;
        const auto b = t->contentBounds();
        nlohmann::json r{
            {"text", t->text()},
            {"fontSize", t->fontSize()},
            {"designFontSize", t->designFontSize},
            {"width", t->width()},
            {"lines", t->lines()},
            {"bounds", {{"left", b.xMin}, {"top", b.yMin}, {"right", b.xMax}, {"bottom", b.yMax}}}};
        if (t->maxTextWidth) r["maxWidth"] = *t->maxTextWidth;
        if (t->maxTextLines) r["maxLines"] = *t->maxTextLines;
        out.push_back(std::move(r));
        return;
    }
    if (dynamic_cast<const ArchedText*>(&o)) return;
    const auto* g = dynamic_cast<const engine::Group*>(&o);
    if (!g) return;
    const auto* outline = dynamic_cast<const OutlineText*>(&o);
    // Of an outlined text only the main text is followed, so one string isn't reported nine times.
    // If that main text is arched, nothing is reported for it.
    for (const auto& child : g->children())
        if (!outline || child == outline->mainText) reportTexts(*child, out);
}
} // namespace

nlohmann::json textReport(const engine::DisplayObject& root) {
    nlohmann::json out = nlohmann::json::array();
    reportTexts(root, out);
    return out;
}

// Measures the whole string and divides: 10 characters that take 150 units give a width of 15. The
// box is removed so that wrapping can't change the result, and characters are counted after
// upper-casing so that the count matches the string measured. An empty text gives width 0 rather
// than a division by zero.
AverageTextSize getAverageTextSize(const TextParams& params) {
    engine::TextParams p = engineParams(params);
    p.text = engine::utf8::upper(params.text);
    p.width.reset();
    p.height.reset();
    const size_t n = engine::utf8::length(p.text);
    auto probe = engine::Text::create(designScene::resources(), p); // measured, never shown
    const double w = probe->width(), h = probe->height();
    return {.width = n ? w / static_cast<double>(n) : 0, .height = h};
}

engine::GroupPtr newEmbossedText(const EmbossedParams& params) {
    auto group = engine::Group::create();
    group->setPosition(params.x, params.y);
    const auto make = [&](double dx, double dy, designColor::Color color) {
        auto t = DesignText::create(designScene::resources(),
                                    {.group = group,
                                     .text = params.text,
                                     .x = dx,
                                     .y = dy,
                                     .width = params.width,
                                     .height = params.height,
                                     .font = params.font.empty()
                                                 ? std::nullopt
                                                 : std::optional(designFont::FontRecord{.name = params.font}),
                                     .fontSize = params.fontSize,
                                     .align = params.align,
                                     .fillColor = color});
        return t;
    };
    const auto& c = params.color;
    // The main text is made last so that it lies over both copies. With y pointing down, the
    // highlight shows at the upper left and the shadow at the lower right, each by one unit.
    make(-1, -1, {c.highlight.r, c.highlight.g, c.highlight.b, 1});
    make(1, 1, {c.shadow.r, c.shadow.g, c.shadow.b, 1});
    make(0, 0, params.fillColor.value_or(designColor::white));
    if (params.group) params.group->insert(group);
    return group;
}

std::shared_ptr<OutlineText> newOutlineText(const TextParams& params) {
    auto group = OutlineText::create();
    group->setPosition(params.x, params.y);
    if (params.group) params.group->insert(group);

    TextParams mainParams = atOrigin(params);
    // With glow still set, newArcheGlowText would come straight back here without end. arche
    // stays, so the main text and each copy may be arched.
    mainParams.glow.reset();
    auto main = newArcheGlowText(mainParams);
    group->insert(main);
    group->mainText = main;

    const Glow glow = params.glow.value_or(Glow{});
    TextParams copyParams = mainParams;
    copyParams.fillColor = glow.fillColor;
    // Copies are made at the size the main text ended with and without a width limit, so they
    // can't shrink by width on their own: a main text that went from 40 to 31 gets copies at 31.
    if (auto* t = group->mainDesignText()) {
        copyParams.fontSize = t->fontSize(); // the main text's size after shrinking
        copyParams.maxWidth.reset();
    }
    // Copies stand every 45 degrees on a circle around the offset. With size 2 and offset (0, 1),
    // i = 0 gives (2, 1), i = 2 gives (0, 3) and i = 6 gives (0, -1).
    for (int i = 0; i < 8; ++i) {
        const double angle = radians(i * 45.0);
        copyParams.x = std::cos(angle) * glow.size + glow.offset.x;
        copyParams.y = std::sin(angle) * glow.size + glow.offset.y;
        auto copy = newArcheGlowText(copyParams);
        group->insert(copy);
        group->glowTexts.push_back(copy);
    }
    // The main text had to be made first for its size, so the copies were inserted above it; this
    // puts it back on top.
    main->toFront();
    return group;
}

std::shared_ptr<ArchedText> newArchedText(const TextParams& params) {
    const Arche arche = params.arche.value_or(Arche{});
    const double r = arche.radius;
    auto group = ArchedText::create();
    // The group's origin is the circle's centre, one radius below (x, y), so the top of the arc
    // passes through the requested point.
    group->setPosition(params.x, params.y + r);
    if (params.group) params.group->insert(group);

    const auto chars = engine::utf8::decode(params.text);
    const size_t n = chars.size();
    // Each letter takes the arc of its advance in the straight line (the growth of the line up to
    // it), so narrow letters sit close and a space stays a space; a given angle spaces evenly.
    TextParams probe = atOrigin(params);
    // The probe must measure one plain, unwrapped and unshrunk line, so whatever would bend, wrap
    // or narrow it is removed.
    probe.arche.reset();
    probe.glow.reset();
    probe.width.reset();
    probe.height.reset();
    probe.maxWidth.reset();
    const auto lineWidth = [&](size_t count) {
        if (count == 0) return 0.0;
        probe.text =
            engine::utf8::encode({chars.begin(), chars.begin() + static_cast<std::ptrdiff_t>(count)});
        return newText(probe)->width();
    };
    std::vector<double> centres(n, 0);
    double length = 0;
    for (size_t i = 0; i < n; ++i) {
        // If the prefixes "A" and "AB" measure 20 and 35, the advances are 20 and 15, the centres
        // 10 and 27.5 and the length 35. The floor of 0 covers a letter that makes the line
        // narrower. A given angle needs no measuring: 2 degrees at radius 500 is about 17.45 units
        // per letter.
        const double w = arche.angle ? r * radians(*arche.angle) : std::max(0.0, lineWidth(i + 1) - length);
        centres[i] = length + w / 2;
        length += w;
    }
    std::vector<engine::DisplayObjectPtr> letters;
    for (size_t i = 0; i < n; ++i) {
        TextParams letterParams = atOrigin(params);
        // Without this each letter would be built as an arched text again, without end. glow
        // stays, so each letter gets its own outline.
        letterParams.arche.reset();
        letterParams.text = engine::utf8::encode({chars[i]});
        letterParams.width.reset();
        letterParams.height.reset();
        letters.push_back(newArcheGlowText(letterParams));
    }
    for (size_t i = 0; i < n; ++i) {
        // Measuring from the middle of the line centres the text on 270 degrees. For the centres
        // 10 and 27.5 with length 35 and radius 500, the angles are about 269.14 and 271.15. The
        // radius is a divisor and must not be 0.
        const double theta = 270.0 + (centres[i] - length / 2) / r * 180.0 / std::numbers::pi;
        auto& letter = letters[i];
        letter->setPosition(r * std::cos(radians(theta)), r * std::sin(radians(theta)));
        // A letter at 270 degrees gets 360, which is upright; the others tilt to follow the
        // circle.
        letter->setRotation(theta + 90);
        group->insert(letter);
        group->letters.push_back(letter);
        group->angles.push_back(theta);
    }
    return group;
}

// arche is tested before glow, so a text with both becomes an arc of outlined letters, not an
// outline around an arched text.
engine::DisplayObjectPtr newArcheGlowText(const TextParams& params) {
    if (params.arche) return newArchedText(params);
    if (params.glow) return newOutlineText(params);
    return newText(params);
}

// Font and glow given by the caller are replaced; only size, fill and outline colour can be
// chosen. It calls newOutlineText directly, so a given arche yields an outlined group around an
// arched main text.
std::shared_ptr<OutlineText> defaultText(const TextParams& params) {
    TextParams p = params;
    p.font = designFont::titleFont;
    p.fontSize = params.fontSize.value_or(40);
    p.fillColor = params.fillColor.value_or(designColor::white);
    p.glow = Glow{.size = 2,
                  .fillColor = params.glowFillColor.value_or(designColor::outline),
                  .offset = {.x = 0, .y = 1}};
    return newOutlineText(p);
}

} // namespace designText
